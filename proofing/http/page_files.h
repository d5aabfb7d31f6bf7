#pragma once
// The client page's files, built by Vite and compiled into the executable.
#include <span>
#include <string_view>

namespace loupewise::proofing::http {

struct PageFile {
  std::string_view path;  // as served: /page/index.html, /page/assets/...
  std::string_view content_type;
  std::string_view bytes;
};

// Every file of the built page.
std::span<const PageFile> page_files();

}  // namespace loupewise::proofing::http
