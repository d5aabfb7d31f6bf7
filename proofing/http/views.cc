#include "http/views.h"

#include "service/photos.h"

namespace loupewise::proofing::http {
namespace {

// Appends `text` (valid UTF-8) as a JSON string.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs that need no escape (nearly every name and URL) go in whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += '\\';
      out += static_cast<char>(byte);
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

// A person's name, null for a visitor who gave none.
nlohmann::json person_json(const std::string& person) {
  return person.empty() ? nlohmann::json(nullptr) : nlohmann::json(person);
}

template <class T>
nlohmann::json or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json project_json(const ProjectRecord& p) {
  nlohmann::json code = nullptr;
  if (p.access_code) code = {{"code", *p.access_code}, {"createdAt", or_null(p.access_code_created_at)}};
  return {{"id", p.id},
          {"slug", p.slug},
          {"name", p.name},
          {"sourceFolderId", or_null(p.source_folder_id)},
          {"sourceFolderPath", or_null(p.source_folder_path)},
          {"selectionLimit", p.selection_limit},
          {"status", p.status},
          {"submitted", p.status == "submitted"},
          {"photoCount", p.photo_count},
          {"activeAccessCode", code},
          {"expiresAt", or_null(p.expires_at)},
          {"clientDownload", p.client_download},
          {"createdAt", p.created_at},
          {"updatedAt", p.updated_at}};
}

nlohmann::json photo_json(const PhotoRecord& photo, const std::string& media_query) {
  return {{"id", photo.id},
          {"fileName", photo.original_file_name},
          {"previewUrl", media_path(photo, media_query)},
          {"thumbnailUrl", thumbnail_path(photo, media_query)},
          {"width", photo.width},
          {"height", photo.height},
          {"assetId", or_null(photo.asset_id)}};
}

nlohmann::json photos_json(const PhotoList& list, const std::string& media_query) {
  auto photos = nlohmann::json::array();
  for (std::size_t i = 0; i < list.photos.size(); ++i) {
    auto photo = photo_json(list.photos[i], media_query);
    photo["picked"] = static_cast<bool>(list.picked[i]);
    photos.push_back(std::move(photo));
  }
  return photos;
}

nlohmann::json comment_json(const CommentRecord& comment) {
  return {{"photoId", comment.photo_id},
          {"person", person_json(comment.person)},
          {"text", comment.text},
          {"updatedAt", comment.updated_at}};
}

nlohmann::json selection_json(const Selection& selection, const std::string& media_query) {
  const auto& p = selection.project;
  auto photos = nlohmann::json::array();
  for (const auto& photo : selection.photos) photos.push_back(photo_json(photo, media_query));
  auto comments = nlohmann::json::array();
  for (const auto& comment : selection.comments) comments.push_back(comment_json(comment));
  auto people = nlohmann::json::array();
  for (const auto& pick : selection.people_picks) {
    if (people.empty() || people.back()["name"] != person_json(pick.person))
      people.push_back({{"name", person_json(pick.person)},
                        {"photoIds", nlohmann::json::array()},
                        {"unsureIds", nlohmann::json::array()}});
    people.back()["photoIds"].push_back(pick.photo_id);
    if (pick.unsure) people.back()["unsureIds"].push_back(pick.photo_id);
  }
  return {{"projectId", p.id},
          {"projectName", p.name},
          {"status", p.status},
          {"selectionLimit", p.selection_limit},
          {"submitted", p.status == "submitted"},
          {"submittedAt", or_null(p.submitted_at)},
          {"photos", std::move(photos)},
          {"people", std::move(people)},
          {"comments", std::move(comments)}};
}

nlohmann::json client_project_json(const ProjectRecord& p) {
  return {{"slug", p.slug},
          {"name", p.name},
          {"selectionLimit", p.selection_limit},
          {"status", p.status},
          {"submitted", p.status == "submitted"},
          {"photoCount", p.photo_count},
          {"clientDownload", p.client_download}};
}

std::string client_photos_text(const OpenProject& open, const PhotoList& list, const std::string& media_query,
                               const std::vector<CommentRecord>& comments, const std::vector<std::string>& unsure) {
  auto summary = client_project_json(open.project);
  summary["person"] = open.session.person;
  summary["photoCount"] = list.photos.size();
  std::string out = "{\"project\":" + summary.dump() + ",\"photos\":[";
  out.reserve(out.size() + list.photos.size() * 200);
  std::string picks;
  for (std::size_t i = 0; i < list.photos.size(); ++i) {
    const auto& photo = list.photos[i];
    if (i > 0) out += ',';
    out += "{\"id\":";
    append_json_string(out, photo.id);
    out += ",\"fileName\":";
    append_json_string(out, photo.original_file_name);
    out += ",\"previewUrl\":";
    append_json_string(out, media_path(photo, media_query));
    out += ",\"thumbnailUrl\":";
    append_json_string(out, thumbnail_path(photo, media_query));
    out += ",\"width\":" + std::to_string(photo.width) + ",\"height\":" + std::to_string(photo.height);
    out += list.picked[i] ? ",\"picked\":true}" : ",\"picked\":false}";
    if (list.picked[i]) {
      if (!picks.empty()) picks += ',';
      append_json_string(picks, photo.id);
    }
  }
  out += "],\"picks\":[" + picks + "],\"comments\":{";
  for (std::size_t i = 0; i < comments.size(); ++i) {
    if (i > 0) out += ',';
    append_json_string(out, comments[i].photo_id);
    out += ':';
    append_json_string(out, comments[i].text);
  }
  out += "},\"unsure\":[";
  for (std::size_t i = 0; i < unsure.size(); ++i) {
    if (i > 0) out += ',';
    append_json_string(out, unsure[i]);
  }
  out += "]}";
  return out;
}

}  // namespace loupewise::proofing::http
