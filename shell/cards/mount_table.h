#pragma once
// Reading the kernel's mount table (/proc/self/mountinfo) for the volumes a
// card reader brings: mounts below the folders removable media go to.
#include <string>
#include <string_view>
#include <vector>

namespace loupewise::shell {

struct MountedVolume {
  std::string mount_point;  // absolute, with the table's octal escapes undone
  std::string label;        // the mount point's last part (the volume label for desktop mounts)
  std::string source;       // the device ("/dev/sdb1"), as the table names it
  std::string fs_type;
};

// The folders removable media are mounted below on Linux desktops.
std::vector<std::string> default_media_roots();

// The mounts in `mountinfo` (the text of a mountinfo file) that lie strictly
// below one of `roots`, in table order; each mount point once (the last
// mount over it wins). Malformed lines are passed over.
std::vector<MountedVolume> media_mounts(std::string_view mountinfo, const std::vector<std::string>& roots);

}  // namespace loupewise::shell
