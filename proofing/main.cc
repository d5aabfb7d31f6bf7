// loupewise-proofing: the proofing service and the commands that look after
// its data folder.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/logging.h"
#include "app/version.h"
#include "catalog/backup.h"
#include "cli/data_dir.h"
#include "cli/migrate.h"
#include "cli/password_input.h"
#include "cli/serve.h"
#include "service/accounts.h"

namespace {

using namespace loupewise::proofing;

constexpr const char* kUsage = R"(Usage:
  loupewise-proofing serve [--data-dir DIR] [--database URL] [--photos-in data-dir|database]
                           [--listen HOST:PORT] [--public-url URL]
                           [--threads N] [--max-photo-bytes N] [--max-photos N]
                           [--trust-forwarded-for] [--port-file FILE]
                           [--smtp-url URL --mail-from ADDRESS [--smtp-user USER]
                            [--smtp-password-file FILE]]
  loupewise-proofing add-user [--data-dir DIR] [--database URL] EMAIL
  loupewise-proofing set-password [--data-dir DIR] [--database URL] EMAIL
  loupewise-proofing remove-user [--data-dir DIR] [--database URL] [--photos-in ...] EMAIL
  loupewise-proofing list-users [--data-dir DIR] [--database URL]
  loupewise-proofing backup [--data-dir DIR] FILE
  loupewise-proofing migrate-to-postgresql [--data-dir DIR] --database URL [--photos-in ...]
  loupewise-proofing --version

DIR defaults to $XDG_DATA_HOME/loupewise-proofing; --listen to 127.0.0.1:8787.
URL is postgresql://USER@HOST:PORT/DB (or $LOUPEWISE_PROOFING_DATABASE); give
the password through ~/.pgpass or PGPASSWORD rather than in the URL.
With --database, backup does not apply: use pg_dump.
--smtp-url (smtps://HOST:PORT, or smtp://HOST:PORT with STARTTLS) sends the
photographer an e-mail when a client submits a selection; the password is the
first line of --smtp-password-file or $LOUPEWISE_PROOFING_SMTP_PASSWORD.
add-user and set-password read the password from the terminal, or the first
line of standard input when it is not a terminal.
)";

struct Arguments {
  std::string command;
  std::vector<std::string> positional;
  std::optional<std::string> data_dir, database, photos_in, listen, public_url, threads, max_photo_bytes, max_photos,
      port_file, smtp_url, smtp_user, smtp_password_file, mail_from;
  bool trust_forwarded_for = false;
};

std::optional<Arguments> parse(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  Arguments args;
  args.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--data-dir") ok = value(args.data_dir);
    else if (arg == "--database") ok = value(args.database);
    else if (arg == "--photos-in") ok = value(args.photos_in);
    else if (arg == "--listen") ok = value(args.listen);
    else if (arg == "--public-url") ok = value(args.public_url);
    else if (arg == "--threads") ok = value(args.threads);
    else if (arg == "--max-photo-bytes") ok = value(args.max_photo_bytes);
    else if (arg == "--max-photos") ok = value(args.max_photos);
    else if (arg == "--port-file") ok = value(args.port_file);
    else if (arg == "--smtp-url") ok = value(args.smtp_url);
    else if (arg == "--smtp-user") ok = value(args.smtp_user);
    else if (arg == "--smtp-password-file") ok = value(args.smtp_password_file);
    else if (arg == "--mail-from") ok = value(args.mail_from);
    else if (arg == "--trust-forwarded-for") args.trust_forwarded_for = true;
    else if (arg.starts_with("--")) ok = false;
    else args.positional.push_back(arg);
    if (!ok) return std::nullopt;
  }
  if (!args.database)
    if (const char* env = std::getenv("LOUPEWISE_PROOFING_DATABASE"); env && *env) args.database = env;
  return args;
}

std::optional<long long> number(const std::optional<std::string>& text, long long min, long long max) {
  if (!text) return std::nullopt;
  char* end = nullptr;
  long long value = std::strtoll(text->c_str(), &end, 10);
  if (text->empty() || *end != '\0' || value < min || value > max) return std::nullopt;
  return value;
}

int fail_with(const std::string& message) {
  std::fprintf(stderr, "loupewise-proofing: %s\n", message.c_str());
  return 1;
}

std::filesystem::path data_dir_of(const Arguments& args) {
  return args.data_dir ? std::filesystem::path(*args.data_dir) : default_data_dir();
}

// The stores the arguments name; fails with a message for a bad setting.
std::expected<StoreOptions, std::string> store_options_of(const Arguments& args) {
  StoreOptions options;
  if (args.database) {
    if (!is_postgresql_url(*args.database)) return std::unexpected(std::string("--database takes a postgresql:// URL"));
    options.database = *args.database;
  }
  if (args.photos_in) {
    if (*args.photos_in != "data-dir" && *args.photos_in != "database")
      return std::unexpected(std::string("--photos-in takes data-dir or database"));
    if (*args.photos_in == "database" && options.database.empty())
      return std::unexpected(std::string("--photos-in database needs --database"));
    options.photos_in_database = *args.photos_in == "database";
  }
  return options;
}

// The mail server the arguments name, if any; fails with a message for a bad setting.
std::expected<std::optional<SmtpSettings>, std::string> smtp_of(const Arguments& args) {
  if (!args.smtp_url) {
    if (args.smtp_user || args.smtp_password_file || args.mail_from)
      return std::unexpected(std::string("--smtp-user, --smtp-password-file and --mail-from need --smtp-url"));
    return std::nullopt;
  }
  if (auto checked = check_smtp_url(*args.smtp_url); !checked) return std::unexpected(checked.error());
  if (!args.mail_from) return std::unexpected(std::string("--smtp-url needs --mail-from ADDRESS"));
  SmtpSettings smtp{*args.smtp_url, args.smtp_user.value_or(""), "", *args.mail_from};
  if (args.smtp_password_file) {
    std::ifstream file(*args.smtp_password_file);
    if (!file || !std::getline(file, smtp.password))
      return std::unexpected("Cannot read the mail password from " + *args.smtp_password_file);
  } else if (const char* env = std::getenv("LOUPEWISE_PROOFING_SMTP_PASSWORD"); env) {
    smtp.password = env;
  }
  return smtp;
}

int run_serve(const Arguments& args) {
  ServeOptions options;
  options.data_dir = data_dir_of(args);
  auto stores = store_options_of(args);
  if (!stores) return fail_with(stores.error());
  options.stores = *stores;
  if (args.listen) {
    auto colon = args.listen->rfind(':');
    auto port = colon == std::string::npos ? std::nullopt : number(args.listen->substr(colon + 1), 0, 65535);
    if (!port) return fail_with("--listen takes HOST:PORT");
    options.server.host = args.listen->substr(0, colon);
    options.server.port = static_cast<int>(*port);
  }
  if (args.public_url) {
    if (!args.public_url->starts_with("http://") && !args.public_url->starts_with("https://"))
      return fail_with("--public-url must start with http:// or https://");
    options.server.public_url = *args.public_url;
    while (options.server.public_url.ends_with('/')) options.server.public_url.pop_back();
  }
  if (args.threads) {
    auto threads = number(args.threads, 2, 1024);
    if (!threads) return fail_with("--threads takes a number from 2 to 1024");
    options.server.threads = static_cast<int>(*threads);
  }
  if (args.max_photo_bytes) {
    auto bytes = number(args.max_photo_bytes, 1024, 4LL * 1024 * 1024);
    if (!bytes) return fail_with("--max-photo-bytes takes a number from 1024 to 4194304");
    options.settings.max_photo_bytes = static_cast<std::size_t>(*bytes);
  }
  if (args.max_photos) {
    auto count = number(args.max_photos, 1, 1000000);
    if (!count) return fail_with("--max-photos takes a number from 1 to 1000000");
    options.settings.max_photos_per_project = *count;
  }
  // One connection per worker, and one for the daily sweep.
  options.stores.connections = options.server.threads + 1;
  options.server.trust_forwarded_for = args.trust_forwarded_for;
  if (args.port_file) options.port_file = *args.port_file;
  auto smtp = smtp_of(args);
  if (!smtp) return fail_with(smtp.error());
  options.smtp = *smtp;
  return serve(options);
}

// Runs one user command on the data folder's stores.
template <class Action>
int with_service(const Arguments& args, Action action) {
  auto store_options = store_options_of(args);
  if (!store_options) return fail_with(store_options.error());
  store_options->connections = 2;
  auto stores = open_stores(data_dir_of(args), *store_options);
  if (!stores) return fail_with(stores.error());
  Service service(*stores->records, *stores->blobs, Settings{});
  auto done = action(service);
  if (!done) return fail_with(done.error().message);
  return 0;
}

int run_user_command(const Arguments& args) {
  if (args.positional.size() != 1) return fail_with(args.command + " takes one e-mail address");
  const std::string& email = args.positional[0];
  if (args.command == "remove-user") {
    int code = with_service(args, [&](Service& service) { return remove_user(service, email); });
    if (code == 0) std::printf("Removed %s with their projects and photos\n", email.c_str());
    return code;
  }
  auto password = read_new_password();
  if (!password) return fail_with("No password given");
  bool adding = args.command == "add-user";
  int code = with_service(args, [&](Service& service) {
    return adding ? add_user(service, email, *password) : set_password(service, email, *password);
  });
  if (code == 0) std::printf(adding ? "Added %s\n" : "Changed the password of %s\n", email.c_str());
  return code;
}

// A time for people: "2027-01-04 14:05 UTC", or "never".
std::string shown_time(const std::optional<std::int64_t>& ms) {
  if (!ms) return "never";
  std::time_t seconds = static_cast<std::time_t>(*ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

int run_list_users(const Arguments& args) {
  if (!args.positional.empty()) return fail_with("list-users takes no arguments");
  return with_service(args, [](Service& service) -> Result<void> {
    auto users = list_users(service);
    if (!users) return std::unexpected(users.error());
    std::printf("%-40s %-22s %-16s %s\n", "E-MAIL", "LAST SIGN-IN", "FAILED SINCE", "LAST FAILED");
    for (const auto& user : *users)
      std::printf("%-40s %-22s %-16d %s\n", user.email.c_str(), shown_time(user.last_sign_in_at).c_str(),
                  user.failed_sign_ins, shown_time(user.last_failed_sign_in_at).c_str());
    return {};
  });
}

int run_backup(const Arguments& args) {
  if (args.database)
    return fail_with("With PostgreSQL, back up the records with pg_dump (pg_dump --format=custom --file FILE "
                     "DATABASE) and the data folder's photos/ with rsync");
  if (args.positional.size() != 1) return fail_with("backup takes the file to write");
  auto source = database_path(data_dir_of(args));
  auto copied = loupewise::copy_database_file(source, args.positional[0]);
  if (!copied) return fail_with("Backup failed: " + copied.error());
  std::printf("Wrote %s\n", args.positional[0].c_str());
  return 0;
}

int run_migration(const Arguments& args) {
  auto target = store_options_of(args);
  if (!target) return fail_with(target.error());
  if (target->database.empty()) return fail_with("migrate-to-postgresql needs --database");
  if (!args.positional.empty()) return fail_with("migrate-to-postgresql takes no arguments");
  auto copied = migrate_to_postgresql(data_dir_of(args), *target);
  if (!copied) return fail_with("Migration failed (nothing was written): " + copied.error());
  std::printf("Copied %lld records and %lld photos into PostgreSQL\n", static_cast<long long>(copied->records),
              static_cast<long long>(copied->photos));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever this process creates (the database, its backups, photo files)
  // is for the service's user alone.
  ::umask(0077);
  loupewise::log::init(stdout);
  auto args = parse(argc, argv);
  if (!args) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args->command == "--version") {
    std::printf("loupewise-proofing %s\n", loupewise::kVersion);
    return 0;
  }
  if (!crypto_init()) return fail_with("libsodium could not be initialised");
  if (args->command == "serve") return run_serve(*args);
  if (args->command == "add-user" || args->command == "set-password" || args->command == "remove-user")
    return run_user_command(*args);
  if (args->command == "list-users") return run_list_users(*args);
  if (args->command == "backup") return run_backup(*args);
  if (args->command == "migrate-to-postgresql") return run_migration(*args);
  std::fputs(kUsage, stderr);
  return 2;
}
