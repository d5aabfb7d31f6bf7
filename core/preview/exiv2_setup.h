#pragma once
// exiv2's process-wide settings, shared by every reader and writer of
// metadata in the core.

namespace loupewise::preview {

// Made once, from any thread, before the first use of exiv2: its log muted,
// HEIF support on, and its XMP toolkit set up with a lock around every use,
// so that the preview workers, the scan and the sidecar writer may parse
// XMP from threads of their own. Safe to call any number of times.
void prepare_exiv2();

}  // namespace loupewise::preview
