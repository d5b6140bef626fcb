/*
 * Takes a class id through the whole life of an in-process server: found in the registry, loaded,
 * asked for an object, and unloaded again. A fixture gives a test its own registry file and its
 * own copy of the server, registerAs() points the class at a library, and Com::Runtime does the
 * rest from that entry. The result of freeUnusedLibraries() is read as the number of libraries
 * still loaded. That set belongs to the process and not to a fixture, so the tests that load the
 * server release what they got and finish with that number at 0.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/com/IClassFactory.h"
#include "platform/com/Runtime.h"
#include "tests/support/ComTestKit.h"
#include "tests/platform/com/TestServerIds.h"
#include "tests/support/TestFolder.h"

namespace {

using ComTestKit::WindirScope;

// Registry values and store paths are byte strings, while the test folders give QString, so paths
// cross over in the encoding the file system uses.
std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A registry file of the test's own with the test server (a copy, so this test alone loads it)
// registered by hand.
struct Fixture {
  // The order of these members matters, as they are initialised from top to bottom: windir needs
  // folder, server needs windir, and store needs windir's classes file.
  TestFolder folder;
  WindirScope windir{folder.file(QStringLiteral("windows"))};
  QString server = windir.folder() + QStringLiteral("/system32/test_com_server.so");
  Com::RegistryStore store{bytes(windir.classesFile())};

  // A constructor cannot hold an ASSERT, so a failed copy is reported here and the test still runs
  // on.
  Fixture() { EXPECT_TRUE(ComTestKit::copyFile(QStringLiteral(TEST_SERVER_PATH), server)); }

  // Calling this again replaces the earlier path, which the loop over bad libraries relies on. A
  // failed ASSERT leaves only this function, not the test that called it.
  void registerAs(const std::string& libraryPath) {
    ASSERT_TRUE(store.update([&](Com::RegistryFile& r) {
      return r.setValue("CLSID\\" + TestServer::kClsid.toString() + "\\InprocServer32", "", libraryPath);
    }));
  }
};

TEST(Runtime, ResolvesAClassToItsLibraryAndCreatesAnObject) {
  Fixture f;
  f.registerAs(bytes(f.server));
  void* object = reinterpret_cast<void*>(1);
  ASSERT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IUnknown, &object), Com::S_OK);
  ASSERT_NE(object, nullptr);
  // Takes over the one reference that createInstance handed out, so no extra AddRef is needed.
  Com::Owned<Com::IUnknown> owned(static_cast<Com::IUnknown*>(object));
  EXPECT_TRUE(ComTestKit::isLoaded(f.server));
  // Asked for an interface the class lacks: the factory's answer, and no pointer.
  void* other = reinterpret_cast<void*>(1);
  // The pointer starts at the bogus address 1, so finding null afterwards proves that the failing
  // call wrote to it.
  EXPECT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IClassFactory, &other),
            Com::E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // Must come before the count below: while the object lives, the server answers that it cannot
  // unload.
  owned.reset();
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 0);
}

TEST(Runtime, ReportsWhyAClassCannotBeCreated) {
  Fixture f;
  const Com::Guid unknownClass{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
  void* object = reinterpret_cast<void*>(1);
  // Nothing has been registered yet, so the lookup itself fails and no library is involved.
  EXPECT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IUnknown, &object),
            Com::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // The class is still unregistered here, yet the answer is E_POINTER: the missing out-pointer is
  // noticed ahead of the registry result.
  EXPECT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IUnknown, nullptr),
            Com::E_POINTER);

  // A file that exists but is no library, such as classes.reg, gets the same code as a missing
  // one. CO_E_ERRORINDLL is kept for a library that was found but cannot act as a server.
  const struct {
    std::string library;
    Com::HRESULT expected;
  } cases[] = {
      {"", Com::REGDB_E_CLASSNOTREG},
      {bytes(f.folder.file(QStringLiteral("missing.so"))), Com::CO_E_DLLNOTFOUND},
      {"test_com_server.so", Com::CO_E_DLLNOTFOUND},  // never searched for by bare name
      {bytes(f.folder.file(QStringLiteral("windows/classes.reg"))), Com::CO_E_DLLNOTFOUND},
      {TEST_NOEXPORTS_PATH, Com::CO_E_ERRORINDLL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    f.registerAs(c.library);
    // Set again in each round, or the null left by the round before would satisfy the check.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IUnknown, &object),
              c.expected);
    EXPECT_EQ(object, nullptr);
  }
  // The server is there, but does not serve this class.
  ASSERT_TRUE(f.store.update([&](Com::RegistryFile& r) {
    // Only this second class gets the real server path. The library loads, and its
    // DllGetClassObject turns the id down.
    return r.setValue("CLSID\\" + unknownClass.toString() + "\\InprocServer32", "", bytes(f.server));
  }));
  EXPECT_EQ(Com::Runtime::createInstance(f.store, unknownClass, nullptr, Com::IID_IUnknown, &object),
            Com::CLASS_E_CLASSNOTAVAILABLE);
  // A library loaded for a request that then failed must not stay behind.
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 0);
}

TEST(Runtime, AnUnreadableRegistryIsAFailureOfItsOwn) {
  TestFolder folder;
  // A folder stands where the file should be, so the registry cannot be read. That must differ
  // from REGDB_E_CLASSNOTREG, which means a registry without the class.
  ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("classes.reg"))));
  const Com::RegistryStore store(bytes(folder.file(QStringLiteral("classes.reg"))));
  void* object = nullptr;
  EXPECT_EQ(Com::Runtime::createInstance(store, TestServer::kClsid, nullptr, Com::IID_IUnknown, &object),
            Com::REGDB_E_READREGDB);
}

TEST(Runtime, UnloadsAServerOnlyWhenItSaysItCanGo) {
  Fixture f;
  f.registerAs(bytes(f.server));
  void* object = nullptr;
  ASSERT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IUnknown, &object), Com::S_OK);
  Com::Owned<Com::IUnknown> alive(static_cast<Com::IUnknown*>(object));
  // The factory used for the creation is gone by now, so the live object alone keeps the library:
  // objects is 1 and locks is 0 in the server.
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 1);
  EXPECT_TRUE(ComTestKit::isLoaded(f.server));
  alive.reset();

  // A held factory keeps the server too.
  void* factory = nullptr;
  // The server counts factory references in its lock count, so this pointer holds the library with
  // no object alive.
  ASSERT_EQ(Com::Runtime::getClassObject(f.store, TestServer::kClsid, Com::IID_IClassFactory, &factory), Com::S_OK);
  Com::Owned<Com::IClassFactory> held(static_cast<Com::IClassFactory*>(factory));
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 1);
  EXPECT_TRUE(ComTestKit::isLoaded(f.server));
  held.reset();

  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 0);
  EXPECT_FALSE(ComTestKit::isLoaded(f.server));
  // And it loads again when asked for.
  ASSERT_EQ(Com::Runtime::createInstance(f.store, TestServer::kClsid, nullptr, Com::IID_IUnknown, &object), Com::S_OK);
  // Drops the only reference by hand, from 1 to 0, so that the last call can unload the server
  // again.
  static_cast<Com::IUnknown*>(object)->Release();
  EXPECT_EQ(Com::Runtime::freeUnusedLibraries(), 0);
}

}  // namespace
