#pragma once

#include <cstdint>

#include "platform/com/IUnknown.h"

namespace Com {

inline constexpr Guid IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

using DispId = std::int32_t;
inline constexpr DispId DISPID_UNKNOWN = -1;

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;

// The argument kinds late-bound calls carry here.
enum class VarType : std::uint16_t { Empty = 0, I4 = 3, LpStr = 30 };

struct Variant {
  VarType type = VarType::Empty;
  std::int32_t i4 = 0;
  char* lpstr = nullptr;  // a narrow, zero-terminated string the caller owns
};

// Arguments in reverse order, as late-bound callers pass them: args[0] is the last one.
struct DispParams {
  Variant* args = nullptr;
  DispId* namedArgs = nullptr;
  std::uint32_t argCount = 0;
  std::uint32_t namedArgCount = 0;
};

// Filled when Invoke returns DISP_E_EXCEPTION: the failure code of the called member.
struct ExcepInfo {
  HRESULT scode = S_OK;
};

// Late binding: member names to dispatch ids, and calls by id.
class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t lcid, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const Guid& iid, const char16_t* const* names, std::uint32_t nameCount,
                                std::uint32_t lcid, DispId* ids) = 0;
  virtual HRESULT Invoke(DispId member, const Guid& iid, std::uint32_t lcid, std::uint16_t flags, DispParams* params,
                         Variant* result, ExcepInfo* exception, std::uint32_t* argError) = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace Com
