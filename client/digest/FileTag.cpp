#include "client/digest/FileTag.h"

#include "digest/Digestor.h"
#include "platform/Cp936.h"
#include "platform/com/Runtime.h"

namespace SubM {

namespace {

QByteArray zeroTerminated(const QString& text) {
  QByteArray bytes = Cp936::encode(text);
  bytes.append('\0');
  return bytes;
}

}  // namespace

QString GetFileTag(const QString& path, FileTagProblem* problem) {
  FileTagProblem ignored = FileTagProblem::None;
  FileTagProblem& why = problem ? *problem : ignored;
  why = FileTagProblem::None;
  // A character that code page 936 lacks would reach the server as "?", which names another
  // file here (or none): such a path has no tag.
  if (Cp936::decode(Cp936::encode(path)) != path) {
    why = FileTagProblem::Unspellable;
    return QString();
  }
  QByteArray pathBytes = zeroTerminated(path);
  QByteArray buffer = zeroTerminated(QString(32, QLatin1Char(' ')));  // 33 bytes

  QString tag;
  {
    void* created = nullptr;
    const Com::HRESULT hr = Com::Runtime::createInstance(Com::RegistryStore::standard(), Digestor::CLSID_MD5I, nullptr,
                                                         Digestor::IID_IMD5I, &created);
    if (Com::failed(hr) || !created) {
      const bool unregistered = hr == Com::REGDB_E_CLASSNOTREG || hr == Com::CO_E_DLLNOTFOUND;
      why = unregistered ? FileTagProblem::NotRegistered : FileTagProblem::NotCreated;
      return QString();
    }
    const Com::Owned<IMD5I> digestor(static_cast<IMD5I*>(created));
    if (Com::succeeded(digestor->GetFileMD5(pathBytes.data(), buffer.data()))) {
      tag = Cp936::decode(QByteArrayView(buffer.constData())).left(32);
    }
    if (tag.trimmed().isEmpty()) why = FileTagProblem::Failed;
  }
  // The object is released; let its library go as well, so a reinstalled server is loaded
  // afresh next time.
  Com::Runtime::freeUnusedLibraries();
  return tag;
}

}  // namespace SubM
