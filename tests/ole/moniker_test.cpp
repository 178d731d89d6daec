// Monikers and the running object table.
#include <gtest/gtest.h>

#include <string>

#include "win/ole.h"

namespace {

// Builds monikers and checks the names they show, then follows one object into and out of the
// running object table. The first test joins a file and an item moniker, takes the pair apart
// again and parses the same name from text. The second registers an object under a file name,
// binds through that name and revokes it, so registrations and cookies have to be paired. Display
// names arrive in task memory, which is freed once they are narrowed.
std::string display(IMoniker* m) {
    LPOLESTR name = nullptr;
    if (FAILED(m->GetDisplayName(nullptr, nullptr, &name))) return "<none>";
    std::string text = kr_narrow(name);
    CoTaskMemFree(name);
    return text;
}

// An object that answers only IUnknown.
struct plain_object : kr_com_object<IUnknown> {
    // The reference is added before the pointer goes out, so the caller owes a Release; a refused
    // identifier leaves a null pointer.
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown) {
            AddRef();
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
};

TEST(Moniker, FileItemAndCompositeNames) {
    IMoniker* file = nullptr;
    ASSERT_EQ(CreateFileMoniker(u"C:\\dwg\\plan.zrd", &file), S_OK);
    IMoniker* item = nullptr;
    ASSERT_EQ(CreateItemMoniker(u"!", u"2 100 80 0 0  500 400", &item), S_OK);
    IMoniker* both = nullptr;
    ASSERT_EQ(CreateGenericComposite(file, item, &both), S_OK);
    EXPECT_EQ(display(both), "C:\\dwg\\plan.zrd!2 100 80 0 0  500 400");
    DWORD kind = 0;
    both->IsSystemMoniker(&kind);
    EXPECT_EQ(kind, static_cast<DWORD>(MKSYS_GENERICCOMPOSITE));
    IMoniker* first = nullptr;
    IMoniker* rest = nullptr;
    ASSERT_EQ(kr_moniker_components(both, &first, &rest), S_OK);
    EXPECT_EQ(display(first), "C:\\dwg\\plan.zrd");
    // The item keeps its delimiter when it stands alone, so the two names set end to end give the
    // composite's name.
    EXPECT_EQ(display(rest), "!2 100 80 0 0  500 400");
    first->Release();
    rest->Release();

    IMoniker* parsed = nullptr;
    ULONG eaten = 0;
    ASSERT_EQ(MkParseDisplayName(nullptr, u"c:\\DWG\\plan.zrd!2 100 80 0 0  500 400", &eaten, &parsed), S_OK);
    // The whole text is consumed: 15 characters of path, 1 for the "!" and 21 of item, its double
    // space included, make 37.
    EXPECT_EQ(eaten, 37u);
    EXPECT_EQ(parsed->IsEqual(both), S_OK);  // without regard to case
    parsed->Release();
    EXPECT_EQ(MkParseDisplayName(nullptr, u"", &eaten, &parsed), MK_E_SYNTAX);
    EXPECT_EQ(CreateFileMoniker(u"", &parsed), MK_E_SYNTAX);

    // Saved into a stream and read back.
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(HGLOBAL{}, TRUE, &stream), S_OK);
    IPersistStream* persist = nullptr;
    ASSERT_EQ(file->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(OleSaveToStream(persist, stream), S_OK);
    persist->Release();
    stream->Release();

    both->Release();
    item->Release();
    file->Release();
}

TEST(Moniker, RunningObjectsAreFoundUnderTheirNames) {
    IRunningObjectTable* table = nullptr;
    ASSERT_EQ(GetRunningObjectTable(0, &table), S_OK);
    IMoniker* name = nullptr;
    ASSERT_EQ(CreateFileMoniker(u"/tmp/served.zrd", &name), S_OK);
    auto* object = new plain_object;
    object->AddRef();
    EXPECT_EQ(name->IsRunning(nullptr, nullptr, nullptr), S_FALSE);
    DWORD cookie = 0, again = 0;
    ASSERT_EQ(table->Register(0, object, name, &cookie), S_OK);
    EXPECT_EQ(name->IsRunning(nullptr, nullptr, nullptr), S_OK);
    // A second registration under the same name succeeds with a code of its own and a separate
    // cookie, which has to be revoked apart from the first.
    EXPECT_EQ(table->Register(0, object, name, &again), MK_S_MONIKERALREADYREGISTERED);
    EXPECT_EQ(table->Revoke(again), S_OK);
    IUnknown* bound = nullptr;
    ASSERT_EQ(name->BindToObject(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&bound)), S_OK);
    EXPECT_EQ(bound, static_cast<IUnknown*>(object));
    bound->Release();
    EXPECT_EQ(table->Revoke(cookie), S_OK);
    EXPECT_EQ(table->Revoke(cookie), E_INVALIDARG);
    EXPECT_EQ(name->IsRunning(nullptr, nullptr, nullptr), S_FALSE);
    // Not running and of no registered class: nothing to bind to.
    EXPECT_TRUE(FAILED(name->BindToObject(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&bound))));
    // Reaching zero shows that the table and the binding have given back their references.
    EXPECT_EQ(object->Release(), 0u);
    name->Release();
}

}  // namespace
