#pragma once

#include "platform/com/IClassFactory.h"

// The class factory of MD5I: one static object for the life of the library. Every reference to
// it holds the module, so the library cannot be unloaded under a client that kept the factory.
class MD5IFactory final : public Com::IClassFactory {
 public:
  static MD5IFactory& instance();

  Com::HRESULT QueryInterface(const Com::Guid& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  Com::HRESULT CreateInstance(Com::IUnknown* outer, const Com::Guid& iid, void** object) override;
  Com::HRESULT LockServer(bool lock) override;

 private:
  MD5IFactory() = default;
};
