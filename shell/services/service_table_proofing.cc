// proofing.*: the sign-in to the proofing service.
#include "proofing/proofing_account.h"
#include "services/service_table.h"

namespace loupewise::shell {
namespace {

void fail_with(const ServiceReply& reply, const ProofingFailure& failure) {
  reply.fail(failure.message, Json{{"status", failure.status}});
}

}  // namespace

void add_proofing_services(ShellServices& services, ProofingAccount& account) {
  // Every call waits until the keyring has been looked at once.
  auto ready = [&account](ServiceHandler handler) -> ServiceHandler {
    return [&account, handler = std::move(handler)](const Json& args, ServiceReply reply) {
      account.when_ready([handler, args, reply] { handler(args, reply); });
    };
  };
  services.add("proofing.account",
               ready([&account](const Json&, ServiceReply reply) { reply.ok(to_json(account.state())); }));
  services.add("proofing.setBaseUrl", ready([&account](const Json& args, ServiceReply reply) {
                 auto url = text_arg(args, "url");
                 if (!url) return reply.fail(url.error());
                 auto set = account.set_base_url(*url);
                 if (!set) return reply.fail(set.error());
                 reply.ok();
               }));
  services.add("proofing.signIn", ready([&account](const Json& args, ServiceReply reply) {
                 auto email = text_arg(args, "email");
                 auto password = text_arg(args, "password");
                 if (!email) return reply.fail(email.error());
                 if (!password) return reply.fail(password.error());
                 account.sign_in(*email, *password, [reply](std::expected<std::string, ProofingFailure> done) {
                   if (!done) return fail_with(reply, done.error());
                   reply.ok(Json{{"email", *done}});
                 });
               }));
  services.add("proofing.signOut", ready([&account](const Json&, ServiceReply reply) {
                 account.sign_out([reply] { reply.ok(); });
               }));
  QObject::connect(&account, &ProofingAccount::changed, &services,
                   [&services, &account] { services.notify("proofing.accountChanged", to_json(account.state())); });
}

}  // namespace loupewise::shell
