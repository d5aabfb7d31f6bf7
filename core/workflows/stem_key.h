#pragma once
// Case-insensitive keys made from file names, so that IMG_0042.JPG,
// img_0042.cr3 and ÉTÉ_01.JPG / été_01.cr3 find each other.
#include <string>
#include <string_view>

namespace loupewise {

// The full Unicode lowercase mapping of the text (root locale, so no
// language-specific rules), after invalid UTF-8 has become U+FFFD.
std::string unicode_lower(std::string_view text);

// The key a file name (or a path: only its last component counts) is matched
// by against library file names: its stem, lowercased. "IMG_0042.JPG",
// "img_0042" and "IMG_0042.cr3" share "img_0042"; "IMG_0042.edit.jpg" has
// "img_0042.edit". A path without a last component has the empty key.
std::string selection_stem_key(std::string_view name_or_path);

// The key RAW and JPEG files are paired by: the file name's stem with every
// trailing "_edited", then every trailing "-edit", then every trailing
// "_final" removed (case-sensitive, in that order), then lowercased.
// "IMG_1_final_edited.jpg" gives "img_1", "IMG_1_edited_final.jpg" gives
// "img_1_edited" and "IMG_1_EDITED.jpg" gives "img_1_edited".
std::string pair_stem_key(std::string_view file_name);

}  // namespace loupewise
