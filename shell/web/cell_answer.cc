#include "web/cell_answer.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

#include "preview/cell_picture.h"

namespace loupewise::shell {

std::optional<std::expected<int, std::string>> cell_request_of(const QUrl& url) {
  const QUrlQuery query(url);
  if (!query.hasQueryItem("cell")) return std::nullopt;
  static const QRegularExpression digits("^[1-9][0-9]{0,3}$");
  const QStringList values = query.allQueryItemValues("cell");
  const auto step = values.size() == 1 && digits.match(values.front()).hasMatch()
                        ? preview::cell_step_for(values.front().toInt())
                        : std::nullopt;
  if (!step)
    return std::unexpected("The cell must be a whole number of pixels from " + std::to_string(preview::kSmallestCell) +
                           " to " + std::to_string(preview::kLargestCell));
  return *step;
}

AssetAnswer answer_cell(preview::CellPictures* cells, const QString& path, const std::expected<int, std::string>& step) {
  if (!step) return {QWebEngineUrlRequestJob::UrlInvalid, {}, nullptr};
  if (!cells || path.isEmpty()) return {QWebEngineUrlRequestJob::UrlNotFound, {}, nullptr};
  auto picture = cells->picture(QFile::encodeName(path).toStdString(), *step);
  if (!picture) {
    using Kind = preview::CellFailure::Kind;
    const Kind kind = picture.error().kind;
    return {kind == Kind::missing  ? QWebEngineUrlRequestJob::UrlNotFound
            : kind == Kind::denied ? QWebEngineUrlRequestJob::RequestDenied
                                   : QWebEngineUrlRequestJob::RequestFailed,
            {},
            nullptr};
  }
  auto body = std::make_unique<QBuffer>();
  body->setData(QByteArray::fromStdString(*picture));
  body->open(QIODevice::ReadOnly);
  return {QWebEngineUrlRequestJob::NoError, "image/jpeg", std::move(body)};
}

}  // namespace loupewise::shell
