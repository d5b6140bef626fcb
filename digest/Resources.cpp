/*
 * Keeps the library's version text, project name, registry script and interface definition in one
 * constant block, and looks records up by type and number. A lookup walks the block from its
 * start, three fields at a time, and returns a view into the block, so the result stays valid as
 * long as the library is loaded. Records carry no lengths: a zero byte inside a body would shift
 * the fields of all records after it.
 */
#include "digest/Resources.h"

#include <charconv>

namespace {

// Records of type, id and body, each zero-terminated; an empty type ends the block. The
// registry script holds %MODULE% where registration puts the library's path.
[[gnu::used, gnu::section(".rsrc")]] const char kResources[] =
    "VERSION\0"
    "1\0"
    "FILEVERSION=1,0,0,1\n"
    "PRODUCTVERSION=1,0,0,1\n"
    "FileVersion=1, 0, 0, 1\n"
    "ProductVersion=1, 0, 0, 1\n"
    "FileDescription=Digestor Module\n"
    "ProductName=Digestor Module\n"
    "InternalName=Digestor\n"
    "OriginalFilename=Digestor.DLL\n"
    "OLESelfRegister=\n"
    "\0"
    "STRING\0"
    "100\0"
    "Digestor\0"
    "REGISTRY\0"
    "102\0"
    R"rc(REGEDIT4

[Digestor.MD5I.1]
@="MD5I Class"

[Digestor.MD5I.1\CLSID]
@="{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}"

[Digestor.MD5I]
@="MD5I Class"

[Digestor.MD5I\CLSID]
@="{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}"

[Digestor.MD5I\CurVer]
@="Digestor.MD5I.1"

[CLSID\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}]
@="MD5I Class"

[CLSID\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\ProgID]
@="Digestor.MD5I.1"

[CLSID\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\VersionIndependentProgID]
@="Digestor.MD5I"

[CLSID\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\Programmable]

[CLSID\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\InprocServer32]
@="%MODULE%"
"ThreadingModel"="Apartment"

[CLSID\{AE6E6277-CED1-4E63-BCFB-D96D44D3DD10}\TypeLib]
@="{FDB5917B-A7C1-48BB-9BCA-EB20418BB011}"
)rc"
    "\0"
    "TYPELIB\0"
    "1\0"
    R"rc(import "oaidl.idl";
import "ocidl.idl";

[
	object,
	uuid(E82FBD2A-349A-47BB-9ADE-8E021BBE4E66),
	dual,
	oleautomation,
	helpstring("IMD5I Interface"),
	pointer_default(unique)
]
interface IMD5I : IDispatch
{
	[id(1), helpstring("method GetFileMD5")] HRESULT GetFileMD5(unsigned char* lpszFilePath, unsigned char* lpszMD5);
};

[
	uuid(FDB5917B-A7C1-48BB-9BCA-EB20418BB011),
	version(1.0),
	lcid(1033),
	helpstring("Digestor 1.0 Type Library")
]
library DIGESTORLib
{
	importlib("stdole2.tlb");

	[
		uuid(AE6E6277-CED1-4E63-BCFB-D96D44D3DD10),
		helpstring("MD5I Class")
	]
	coclass MD5I
	{
		[default] interface IMD5I;
	};
};
)rc"
    "\0"
    "\0";

}  // namespace

namespace Resources {

std::string_view find(std::string_view type, int id) {
  // Leaves out the zero that C++ adds to the literal; the explicit last one stays and reads as the
  // empty type that ends the walk.
  std::string_view rest(kResources, sizeof kResources - 1);
  // Cuts the next field off rest. If no terminator is left, the field is all that remains and rest
  // becomes empty, which ends the loop.
  auto next = [&rest]() {
    const std::size_t end = rest.find('\0');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
  };
  while (!rest.empty()) {
    const std::string_view recordType = next();
    if (recordType.empty()) break;
    const std::string_view recordId = next();
    const std::string_view body = next();
    // from_chars leaves value alone when the field does not begin with a number, so such a record
    // keeps -1 and matches no id in use; "102" gives 102.
    int value = -1;
    std::from_chars(recordId.data(), recordId.data() + recordId.size(), value);
    if (recordType == type && value == id) return body;
  }
  return {};
}

}  // namespace Resources
