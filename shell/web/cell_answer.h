#pragma once
// The grid's cell pictures through the asset scheme:
//   asset://localhost/<path of a preview>?cell=<long side in device pixels>
// answers a small JPEG of that preview, its long side at most the size
// asked rounded up to one of a few steps, made once and kept in the
// preview cache's "cells" folder (see preview/cell_picture.h).
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>
#include <string>

#include "web/url_schemes.h"

namespace loupewise::preview {
class CellPictures;
}

namespace loupewise::shell {

// The step an asset URL asks a cell picture at: nothing without a "cell"
// query item; an error for anything but one whole number from
// preview::kSmallestCell to preview::kLargestCell without sign or leading zero.
std::optional<std::expected<int, std::string>> cell_request_of(const QUrl& url);

// The answer for the cell picture of the file at `path` at `step` (or
// UrlInvalid for a malformed request). A missing path, or anything but a
// regular file, is UrlNotFound, and so is every request when there are no
// `cells` (the core runs without its preview engine); a file that may not be
// read is RequestDenied, one that is not a decodable JPEG RequestFailed.
// Reads and decodes, so it runs off the GUI thread.
AssetAnswer answer_cell(preview::CellPictures* cells, const QString& path, const std::expected<int, std::string>& step);

}  // namespace loupewise::shell
