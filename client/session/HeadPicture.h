#pragma once

#include <QString>

namespace Variable {

// Downloads CurUser.HeadPic (a site path such as "/upload/face/a1.jpg") from SiteRoot into the
// program folder under its file name, replacing an earlier file only when the download
// succeeded, and returns the local path either way. A path that does not begin with "/" or
// whose name is not a picture file (gif, jpg, jpeg, png, bmp) is not fetched and gives "", so
// the service can never name one of the client's own files.
QString DownloadHeadPic();

}  // namespace Variable
