#pragma once
// The one way the file workflows copy a file out: into a folder, under a
// free name, never replacing anything there.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace loupewise {

// Where a copy ended: written to `destination`, or found there already;
// `renamed` when it was written under a copy name ("a_copy.jpg") because
// another file bore its own name.
struct CopyInto {
  bool already_there = false;
  std::filesystem::path destination;
  bool renamed = false;
};

// The name tried for `name` at `attempt`: the name itself for 0, then
// "{stem}_copy{.ext}", "{stem}_copy2{.ext}", "{stem}_copy3{.ext}", …
// ("a.jpg" → "a_copy.jpg"; "notes" → "notes_copy"; ".hidden" → ".hidden_copy").
std::string copy_name(std::string_view name, int attempt);

// Copies the regular file `source` into the folder `target_dir` under the
// first free one of the copy names of `name`. A regular file at one of the
// names tried on the way with the same size and bytes as the source is the
// copy already there: nothing is written and it is returned instead. The
// bytes go to a hidden temporary file in `target_dir` first; it is given
// the source's access and modification times, flushed to disk, and only
// then renamed to the free name, by a rename that refuses to replace a file
// that appeared meanwhile (the next name is tried then, and a file there
// with the same bytes is the copy already there). On any failure the
// temporary file is removed and the error text returned; nothing is left
// behind. A source whose size or modification time changed while it was
// read is copied once more; a second change fails with kSourceChanged. A
// source that is not a regular file (a FIFO, a device, a folder)
// is refused without being read, and so is a `name` that is not one plain
// file name (empty, ".", "..", or holding a '/').
std::expected<CopyInto, std::string> copy_into(const std::filesystem::path& source,
                                               const std::filesystem::path& target_dir, std::string_view name);

// One file to copy into a folder, under `name` or its next free copy name.
struct CopyRequest {
  std::filesystem::path source;
  std::string name;
};

using CopyResult = std::expected<CopyInto, std::string>;

// Called with an item's index and its outcome (null for an item that was
// not a request).
using CopyDone = std::function<void(std::size_t index, const CopyResult* result)>;

// copy_with_sidecars for each request of `items`, several at once: the
// files of a window of requests are written side by side, made durable
// once all are written (an fsync of each), and only then renamed into
// place one by one, so a crash at any moment leaves each final name either
// absent or holding the whole copy. Each file is all or nothing as in
// copy_into. `on_done` is called for every item, in order, on this thread,
// as each window is done.
void copy_all_with_sidecars(std::span<const std::optional<CopyRequest>> items,
                            const std::filesystem::path& target_dir, const CopyDone& on_done);

// The error of a copy whose source kept changing while it was read.
inline constexpr std::string_view kSourceChanged = "The file changed while it was copied";

// Removes the temporary files of copies into `target_dir` that an
// interrupted run left (".loupewise-copy-*.part"); a copy still being
// written, in this process or another, keeps its file. Answers how many
// went.
int remove_unfinished_copies(const std::filesystem::path& target_dir);

// Called with the source's path and the bytes read so far after each chunk
// a copy reads, on the thread that copies it (tests change the source
// there); none by default.
using CopyReadHook = std::function<void(const std::filesystem::path& source, std::uint64_t bytes_read)>;
void set_copy_read_hook(CopyReadHook hook);

// copy_into, then the source's XMP sidecars beside the copy, named after it:
// "<stem>.xmp" (or ".XMP") as "<copy stem>.xmp", "<file>.<ext>.xmp" as
// "<copy name>.xmp". A sidecar name already taken in the target folder is
// left as it is (a copy found there already keeps its own); a sidecar that
// is a link or not a regular file is not copied. The copy's outcome is the
// answer: a sidecar that cannot be copied is logged, never a failure of the
// file.
std::expected<CopyInto, std::string> copy_with_sidecars(const std::filesystem::path& source,
                                                        const std::filesystem::path& target_dir,
                                                        std::string_view name);

}  // namespace loupewise
