#pragma once

#include <cstdint>
#include <memory>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace Com {

inline constexpr Guid IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The root of every interface: identity, interface lookup and reference counting. Objects own
// themselves and go when their count drops to zero, so nobody deletes through an interface.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Releases a held interface when its owner goes.
struct Releaser {
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};

template <class Interface>
using Owned = std::unique_ptr<Interface, Releaser>;

}  // namespace Com
