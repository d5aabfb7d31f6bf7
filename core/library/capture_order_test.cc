// A folder in the order its photos were taken: the sort kept per folder,
// the bodies found in it and their clock shifts.
#include "library/capture_order.h"

#include "library/library_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;
using testing::write_file;

// Two shooters at one wedding: body A's clock runs an hour behind body B's.
class CaptureOrderTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    const fs::path dir = make_dir("wedding");
    for (const char* name : {"a1.jpg", "a2.jpg", "b1.jpg", "b2.jpg", "x.jpg"}) write_file(dir / name, jpeg_bytes());
    folder_id_ = scan_folder(dir);
    // As the EXIF step stores them.
    const char* rows[][3] = {{"a1.jpg", "2024-06-01T13:00:00", "Canon EOS R5 #1"},
                             {"a2.jpg", "2024-06-01T13:20:00.5", "Canon EOS R5 #1"},
                             {"b1.jpg", "2024-06-01T14:10:00+00:00", "NIKON Z 8"},
                             {"b2.jpg", "2024-06-01T16:15:00+02:00", "NIKON Z 8"}};
    for (const auto& row : rows)
      exec(std::string("UPDATE photo_assets SET capture_time = '") + row[1] + "', capture_time_source = 'exif', "
           "camera_body = '" + row[2] + "' WHERE file_name = '" + row[0] + "'");
  }

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const Json& a : ok("get_assets_window", {{"folderId", folder_id_}, {"filter", "all"}, {"offset", 0}, {"limit", 100}}))
      out.push_back(a["fileName"]);
    return out;
  }

  std::string folder_id_;
};

using Names = std::vector<std::string>;

TEST_F(CaptureOrderTest, TheFolderKeepsItsSortAndTwoBodiesInterleaveOnceAClockIsShifted) {
  EXPECT_EQ(names(), (Names{"a1.jpg", "a2.jpg", "b1.jpg", "b2.jpg", "x.jpg"}));  // by name, as before
  EXPECT_EQ(folder(folder_id_)["sortOrder"], "file_name");

  ok("set_folder_sort_order", {{"folderId", folder_id_}, {"sortOrder", "capture_time"}});
  EXPECT_EQ(folder(folder_id_)["sortOrder"], "capture_time");
  // Offsets count (b2 is 14:15 UTC); a photo without a capture time comes last.
  EXPECT_EQ(names(), (Names{"a1.jpg", "a2.jpg", "b1.jpg", "b2.jpg", "x.jpg"}));

  ok("set_camera_clock_shift", {{"folderId", folder_id_}, {"cameraBody", "Canon EOS R5 #1"}, {"shiftSeconds", 3600}});
  // a1 14:00, b1 14:10, b2 14:15, a2 14:20.
  EXPECT_EQ(names(), (Names{"a1.jpg", "b1.jpg", "b2.jpg", "a2.jpg", "x.jpg"}));
  EXPECT_EQ(ok("list_camera_bodies", {{"folderId", folder_id_}}),
            (Json{{{"cameraBody", "Canon EOS R5 #1"}, {"frameCount", 2}, {"shiftSeconds", 3600}},
                  {{"cameraBody", "NIKON Z 8"}, {"frameCount", 2}, {"shiftSeconds", 0}}}));
  // The shift is the folder's: nothing of the files or the stored times changes.
  EXPECT_EQ(scalar("SELECT capture_time FROM photo_assets WHERE file_name = 'a1.jpg'"), "2024-06-01T13:00:00");

  ok("set_camera_clock_shift", {{"folderId", folder_id_}, {"cameraBody", "Canon EOS R5 #1"}, {"shiftSeconds", 0}});
  EXPECT_EQ(names(), (Names{"a1.jpg", "a2.jpg", "b1.jpg", "b2.jpg", "x.jpg"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM camera_clock_shifts"), "0");
}

TEST_F(CaptureOrderTest, ShiftsOverFortyEightHoursAndUnknownSortOrdersAreRefused) {
  const std::pair<int, const char*> shifts[] = {{172801, "Clock shift over 48 hours refused: 172801 seconds"},
                                                {-172801, "Clock shift over 48 hours refused: -172801 seconds"}};
  for (const auto& [shift, message] : shifts)
    EXPECT_EQ(error("set_camera_clock_shift", {{"folderId", folder_id_}, {"cameraBody", "NIKON Z 8"}, {"shiftSeconds", shift}}),
              message);
  ok("set_camera_clock_shift", {{"folderId", folder_id_}, {"cameraBody", "NIKON Z 8"}, {"shiftSeconds", -172800}});
  EXPECT_EQ(scalar("SELECT shift_seconds FROM camera_clock_shifts"), "-172800");
  EXPECT_EQ(error("set_folder_sort_order", {{"folderId", folder_id_}, {"sortOrder", "Capture_Time"}}),
            "Unknown sort order: Capture_Time");
  EXPECT_EQ(folder(folder_id_)["sortOrder"], "file_name");
}

}  // namespace
}  // namespace loupewise
