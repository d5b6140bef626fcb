#pragma once

#include <QByteArray>
#include <QString>

// What the FTP tests share: the client's state texts and reproducible file contents.
namespace FtpTestData {

inline const QString kConnecting = QStringLiteral("连接中....");
inline const QString kConnected = QStringLiteral("连接成功.");
inline const QString kDataConnected = QStringLiteral("数据连接成功.");
inline const QString kUploading = QStringLiteral("上传文件...");
inline const QString kFailed = QStringLiteral("文件上传失败.");
inline const QString kClosed = QStringLiteral("主连接已断开.");

// n pseudo-random bytes, the same for the same seed.
QByteArray randomBytes(qsizetype n, quint32 seed);

}  // namespace FtpTestData
