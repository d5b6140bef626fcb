/*
 * Exercises the loaded digest server through its COM interfaces: the class factory, the identity
 * and lifetime of its objects, and late-bound calls through IDispatch. Owned pointers give their
 * reference back on reset or at the end of their scope, while raw pointers from QueryInterface or
 * getClassObject are released by hand. Both matter because canUnloadNow reflects every reference
 * and lock still held on the library. Out parameters are often preset to a value the server would
 * not return, so that the check proves the server wrote them.
 */
#include <gtest/gtest.h>

#include "tests/digest-server/DigestorTestKit.h"
#include "tests/support/TestFolder.h"

namespace {

using namespace DigestorTestKit;

// Matches none of the server's ids, and stands in turn for an unknown interface, an unknown class
// and a reserved id that is not null.
const Com::Guid kOtherIid{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

// S_FALSE is a success code in COM, so the answers are compared with the exact value rather than
// tested for success. The steps build on one another: each leaves exactly one thing holding the
// server before the answer is read.
TEST(DigestServer, CanUnloadOnlyWithNoObjectAndNoLock) {
  const Library library;
  ASSERT_TRUE(library.loaded());
  EXPECT_EQ(library.canUnloadNow(), Com::S_OK);

  Com::Owned<Com::IClassFactory> factory = library.factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(library.canUnloadNow(), Com::S_FALSE);  // a held factory holds the server
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, Digestor::IID_IMD5I, &object), Com::S_OK);
  // Takes over the reference that CreateInstance handed out.
  Com::Owned<IMD5I> md5(static_cast<IMD5I*>(object));
  factory.reset();
  EXPECT_EQ(library.canUnloadNow(), Com::S_FALSE);  // the object is alive

  void* dispatch = nullptr;
  // A successful QueryInterface adds a reference of its own, so the reset on the next line leaves
  // one behind, held through dispatch.
  ASSERT_EQ(md5->QueryInterface(Com::IID_IDispatch, &dispatch), Com::S_OK);
  md5.reset();
  EXPECT_EQ(library.canUnloadNow(), Com::S_FALSE);  // still referenced through IDispatch
  static_cast<Com::IDispatch*>(dispatch)->Release();
  EXPECT_EQ(library.canUnloadNow(), Com::S_OK);

  factory = library.factory();
  // The lock belongs to the server and not to the factory it was taken through: it outlasts the
  // reset below and is undone through a factory fetched later.
  ASSERT_EQ(factory->LockServer(true), Com::S_OK);
  factory.reset();
  EXPECT_EQ(library.canUnloadNow(), Com::S_FALSE);
  factory = library.factory();
  ASSERT_EQ(factory->LockServer(false), Com::S_OK);
  EXPECT_EQ(factory->LockServer(false), Com::S_OK);  // one too many: must not go below zero
  // With the lock count held at 0 by the surplus unlock, this brings it to 1 and the server must
  // stay. Had the count dropped to -1, this lock would bring it to 0 and the server would wrongly
  // report that it can go.
  ASSERT_EQ(factory->LockServer(true), Com::S_OK);
  factory.reset();
  EXPECT_EQ(library.canUnloadNow(), Com::S_FALSE);
  // The temporary factory is released at the end of this statement, so it no longer holds the
  // server when the next line asks.
  library.factory()->LockServer(false);
  EXPECT_EQ(library.canUnloadNow(), Com::S_OK);
}

// COM tells objects apart by their IUnknown pointer, so every route to it has to give the same
// address. The casts bring both sides to one type before they are compared.
TEST(DigestServer, ObjectAnswersForItsThreeInterfacesAsOneIdentity) {
  const Library library;
  const Com::Owned<IMD5I> md5 = library.create();
  ASSERT_TRUE(md5);
  void* unknown = nullptr;
  void* dispatch = nullptr;
  void* self = nullptr;
  ASSERT_EQ(md5->QueryInterface(Com::IID_IUnknown, &unknown), Com::S_OK);
  ASSERT_EQ(md5->QueryInterface(Com::IID_IDispatch, &dispatch), Com::S_OK);
  ASSERT_EQ(md5->QueryInterface(Digestor::IID_IMD5I, &self), Com::S_OK);
  EXPECT_EQ(static_cast<Com::IUnknown*>(unknown), static_cast<Com::IUnknown*>(md5.get()));
  EXPECT_EQ(static_cast<Com::IDispatch*>(dispatch), static_cast<Com::IDispatch*>(md5.get()));
  EXPECT_EQ(self, md5.get());
  // Each of the three successful queries above added a reference that has to be returned.
  static_cast<Com::IUnknown*>(unknown)->Release();
  static_cast<Com::IDispatch*>(dispatch)->Release();
  static_cast<IMD5I*>(self)->Release();
  // IClassFactory is served by the factory and not by the object it makes, so here it counts as
  // unknown too.
  for (const Com::Guid& iid : {Com::IID_IClassFactory, kOtherIid}) {
    // A value that is neither null nor a valid pointer, so a null afterwards shows that the failed
    // call cleared it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(md5->QueryInterface(iid, &none), Com::E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
  }
  EXPECT_EQ(md5->QueryInterface(Com::IID_IUnknown, nullptr), Com::E_POINTER);
}

TEST(DigestServer, FactoryServesOnlyItsClassWithoutAggregation) {
  const Library library;
  void* object = reinterpret_cast<void*>(1);
  // The interface asked for is a valid one, so the refusal can come only from the class id.
  EXPECT_EQ(library.getClassObject(kOtherIid, Com::IID_IClassFactory, &object), Com::CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(library.getClassObject(Digestor::CLSID_MD5I, Com::IID_IClassFactory, nullptr), Com::E_POINTER);
  object = reinterpret_cast<void*>(1);
  // The class is known, but what getClassObject returns is its factory, which does not offer the
  // object's own interface.
  EXPECT_EQ(library.getClassObject(Digestor::CLSID_MD5I, Digestor::IID_IMD5I, &object), Com::E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(library.getClassObject(Digestor::CLSID_MD5I, Com::IID_IUnknown, &object), Com::S_OK);
  static_cast<Com::IUnknown*>(object)->Release();

  const Com::Owned<Com::IClassFactory> factory = library.factory();
  const Com::Owned<IMD5I> outer = library.create();
  object = reinterpret_cast<void*>(1);
  // COM lets an aggregated object be created only with a request for IUnknown. Asking for exactly
  // that, with a live outer object, leaves aggregation itself as the sole reason to refuse.
  EXPECT_EQ(factory->CreateInstance(outer.get(), Com::IID_IUnknown, &object), Com::CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, Com::IID_IClassFactory, &object), Com::E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, Digestor::IID_IMD5I, nullptr), Com::E_POINTER);
}

// A creation can fail after the object exists, when that object does not offer the requested
// interface. The block releases the factory, so an object left behind would be the one thing still
// holding the server. The results are not looked at here.
TEST(DigestServer, RefusedCreationsLeaveNoObjectBehind) {
  const Library library;
  {
    const Com::Owned<Com::IClassFactory> factory = library.factory();
    void* object = nullptr;
    factory->CreateInstance(nullptr, Com::IID_IClassFactory, &object);
    factory->CreateInstance(nullptr, kOtherIid, &object);
  }
  EXPECT_EQ(library.canUnloadNow(), Com::S_OK);
}

TEST(DigestServer, DispatchNamesGetFileMD5AsOne) {
  const Library library;
  const Com::Owned<IMD5I> md5 = library.create();
  // Preset to a value other than 0, so the 0 below must come from the call.
  std::uint32_t count = 7;
  EXPECT_EQ(md5->GetTypeInfoCount(&count), Com::S_OK);
  EXPECT_EQ(count, 0u);
  // The first name is the method and the names after it are its parameters, numbered from 0 by
  // position: lpszFilePath is 0 and lpszMD5 is 1. Upper and lower case do not matter, but a
  // missing letter or a trailing space does. One unknown name fails the call, yet the names that
  // were found still get their ids, as in {1, -1}. Without a known method no parameter name can be
  // found either.
  const struct {
    std::vector<const char16_t*> names;
    Com::HRESULT hr;
    std::vector<Com::DispId> ids;
  } cases[] = {
      {{u"GetFileMD5"}, Com::S_OK, {1}},
      {{u"getfilemd5"}, Com::S_OK, {1}},
      {{u"GETFILEMD5"}, Com::S_OK, {1}},
      {{u"GetFileMD"}, Com::DISP_E_UNKNOWNNAME, {-1}},
      {{u"GetFileMD5 "}, Com::DISP_E_UNKNOWNNAME, {-1}},
      {{u"GetFileMD5", u"lpszMD5", u"lpszFilePath"}, Com::S_OK, {1, 1, 0}},
      {{u"GetFileMD5", u"other"}, Com::DISP_E_UNKNOWNNAME, {1, -1}},
      {{u"Nothing", u"lpszMD5"}, Com::DISP_E_UNKNOWNNAME, {-1, -1}},
  };
  for (const auto& c : cases) {
    // Filled with 99, so a slot the server leaves unwritten fails the comparison.
    std::vector<Com::DispId> ids(c.names.size(), 99);
    EXPECT_EQ(md5->GetIDsOfNames(Com::IID_NULL, c.names.data(), std::uint32_t(c.names.size()), 1033, ids.data()), c.hr);
    EXPECT_EQ(ids, c.ids);
  }
  const char16_t* name = u"GetFileMD5";
  Com::DispId id = 0;
  EXPECT_EQ(md5->GetIDsOfNames(kOtherIid, &name, 1, 1033, &id), Com::DISP_E_UNKNOWNINTERFACE);
}

TEST(DigestServer, InvokeOfOneCallsGetFileMD5) {
  TestFolder folder;
  folder.write(QStringLiteral("file.bin"), noise(3333, 3));
  const Library library;
  const Com::Owned<IMD5I> md5 = library.create();
  QByteArray path = cp936Path(folder.file(QStringLiteral("file.bin")));
  QByteArray missing = cp936Path(folder.file(QStringLiteral("missing.bin")));

  // Arguments go in reverse order, as IDispatch expects: the result buffer first and the file path
  // second. The result is preset to I4, so finding it Empty after a success shows that Invoke set
  // it.
  auto invoke = [&](Com::DispId member, std::uint16_t flags, std::vector<Com::Variant> args,
                    Com::ExcepInfo* info = nullptr, std::uint32_t* argError = nullptr) {
    Com::DispParams params;
    params.args = args.data();
    params.argCount = std::uint32_t(args.size());
    Com::Variant result;
    result.type = Com::VarType::I4;
    const Com::HRESULT hr = md5->Invoke(member, Com::IID_NULL, 1033, flags, &params, &result, info, argError);
    if (hr == Com::S_OK) { EXPECT_EQ(result.type, Com::VarType::Empty); }
    return hr;
  };
  // The variant points into the array rather than holding a copy, so the array is taken by
  // reference and has to live until the call is over.
  auto text = [](QByteArray& bytes) {
    Com::Variant v;
    v.type = Com::VarType::LpStr;
    v.lpstr = bytes.data();
    return v;
  };

  // 40 bytes leave room to see the end of the text: 32 digits fill positions 0 to 31 and the
  // terminator goes to position 32.
  QByteArray buffer(40, 'Z');
  ASSERT_EQ(invoke(1, Com::DISPATCH_METHOD, {text(buffer), text(path)}), Com::S_OK);
  EXPECT_EQ(QString::fromLatin1(buffer.left(32)), expectedTag(noise(3333, 3)));
  EXPECT_EQ(buffer.at(32), '\0');

  QByteArray untouched(40, 'Z');
  Com::ExcepInfo info;
  // A failure of the method itself comes back as an exception, with the real error code in scode,
  // and the caller's buffer must stay as it was.
  EXPECT_EQ(invoke(1, Com::DISPATCH_METHOD, {text(untouched), text(missing)}, &info), Com::DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, Com::E_FAIL);
  EXPECT_EQ(untouched, QByteArray(40, 'Z'));

  EXPECT_EQ(invoke(2, Com::DISPATCH_METHOD, {text(untouched), text(path)}), Com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(1, Com::DISPATCH_PROPERTYGET, {text(untouched), text(path)}), Com::DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(1, Com::DISPATCH_METHOD, {text(path)}), Com::DISP_E_BADPARAMCOUNT);
  Com::Variant number;
  number.type = Com::VarType::I4;
  std::uint32_t argError = 9;
  // The number stands in place of the file path. The reported index counts in the reversed
  // argument array, so the path, first in the declaration, is index 1.
  EXPECT_EQ(invoke(1, Com::DISPATCH_METHOD, {text(untouched), number}, nullptr, &argError), Com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argError, 1u);
  EXPECT_EQ(untouched, QByteArray(40, 'Z'));

  std::vector<Com::Variant> args{text(untouched), text(path)};
  Com::DispId named[] = {0};
  // Two arguments, one of them named. The types would fit, so the refusal is about the named
  // argument alone.
  Com::DispParams params{args.data(), named, 2, 1};
  EXPECT_EQ(md5->Invoke(1, Com::IID_NULL, 1033, Com::DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            Com::DISP_E_NONAMEDARGS);
  // The same parameters with a wrong interface id give the other error, so the id is checked
  // before the arguments.
  EXPECT_EQ(md5->Invoke(1, kOtherIid, 1033, Com::DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            Com::DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(untouched, QByteArray(40, 'Z'));
}

}  // namespace
