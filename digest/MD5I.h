/*
 * Computes file tags behind a reference-counted COM object that clients call early, through
 * GetFileMD5, or late, through Invoke, which ends in the same GetFileMD5. The constructor and
 * destructor report to DigestorModule, so a living object keeps canUnload false.
 */
#pragma once

#include <atomic>

#include "digest/Digestor.h"

// Class MD5I: computes the file tag. Holds no state between calls; each call opens, samples and
// closes the file itself.
class MD5I final : public IMD5I {
 public:
  MD5I();
  ~MD5I();
  MD5I(const MD5I&) = delete;
  MD5I& operator=(const MD5I&) = delete;

  Com::HRESULT QueryInterface(const Com::Guid& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  Com::HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  Com::HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t lcid, void** typeInfo) override;
  Com::HRESULT GetIDsOfNames(const Com::Guid& iid, const char16_t* const* names, std::uint32_t nameCount,
                             std::uint32_t lcid, Com::DispId* ids) override;
  Com::HRESULT Invoke(Com::DispId member, const Com::Guid& iid, std::uint32_t lcid, std::uint16_t flags,
                      Com::DispParams* params, Com::Variant* result, Com::ExcepInfo* exception,
                      std::uint32_t* argError) override;

  Com::HRESULT GetFileMD5(char* lpszFilePath, char* lpszMD5) override;

 private:
  // Starts at 0, so the creator must take the first reference through QueryInterface; the Release
  // that brings the count back to 0 deletes the object.
  std::atomic<std::uint32_t> references_{0};
};
