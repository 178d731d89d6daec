// Lock bytes and streams on global memory blocks: the block grows with what is
// written, and the block's holder sees the bytes as they stand.
#include <algorithm>
#include <cstring>

#include "ole_internal.h"

namespace {

// A global block and the length of its bytes (a block may be larger than they are).
struct global_bytes {
    // The handle can change when resize() reallocates, so a holder should fetch it through
    // GetHGlobalFromStream or GetHGlobalFromILockBytes instead of keeping an earlier one.
    HGLOBAL block{};
    // Bytes from the block's start that count as content. Reads stop here even when the block
    // itself is larger.
    uint64_t length = 0;
    // When false, drop() leaves the block alone and its holder must free it, even if take()
    // allocated it.
    bool free_on_release = false;

    // Adopts the given block without copying it, and all of its GlobalSize counts as content from
    // the start. With no block given, it begins with an empty one that grows as bytes are written.
    HRESULT take(HGLOBAL given, BOOL deleteOnRelease) {
        free_on_release = deleteOnRelease != FALSE;
        if (given) {
            block = given;
            length = GlobalSize(given);
            return S_OK;
        }
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
        length = 0;
        return block ? S_OK : E_OUTOFMEMORY;
    }
    void drop() {
        if (free_on_release && block) GlobalFree(block);
        block = nullptr;
    }
    // Sets both the block and the length. A failure returns before either is changed, so the old
    // content stays readable.
    HRESULT resize(uint64_t size) {
        if (size > 0x7FFFFFFFu) return STG_E_MEDIUMFULL;
        // A block that already has this size is not reallocated; only the length below is set.
        if (size != GlobalSize(block)) {
            HGLOBAL grown = GlobalReAlloc(block, static_cast<SIZE_T>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!grown) return STG_E_MEDIUMFULL;
            block = grown;
        }
        length = size;
        return S_OK;
    }
    HRESULT read(uint64_t at, void* into, ULONG count, ULONG* got) {
        // The first test keeps length - at from wrapping round when the offset lies past the end.
        // With length 10, reading 5 bytes at 8 gives 2, and reading at 12 gives 0.
        const ULONG n = at >= length ? 0 : static_cast<ULONG>(std::min<uint64_t>(count, length - at));
        if (n > 0) {
            auto* p = static_cast<const uint8_t*>(GlobalLock(block));
            if (p == nullptr) return STG_E_READFAULT;
            std::memcpy(into, p + at, n);
            GlobalUnlock(block);
        }
        // Reading at or past the end succeeds with a count of zero; it is for the caller to notice
        // the short read.
        if (got != nullptr) *got = n;
        return S_OK;
    }
    HRESULT write(uint64_t at, const void* from, ULONG count, ULONG* done) {
        if (done != nullptr) *done = 0;
        if (count == 0) return S_OK;
        // Writing past the end grows the block just enough: with length 4, writing 3 bytes at
        // offset 10 resizes it to 13. A write inside the length leaves the size as it is.
        if (at + count > length) {
            const HRESULT hr = resize(at + count);
            if (FAILED(hr)) return hr;
        }
        // The lock is taken after any resize, because reallocating may move the bytes and make an
        // earlier pointer stale.
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        if (p == nullptr) return STG_E_WRITEFAULT;
        std::memcpy(p + at, from, count);
        GlobalUnlock(block);
        if (done != nullptr) *done = count;
        return S_OK;
    }
};

// Lock bytes have no position of their own: each read and write names its offset, which goes
// straight to the shared block code.
struct global_lock_bytes : kr_com_object<ILockBytes> {
    global_bytes mem;
    ~global_lock_bytes() override { mem.drop(); }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ILockBytes) {
            *out = static_cast<ILockBytes*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ReadAt(ULARGE_INTEGER offset, void* into, ULONG count, ULONG* read) override {
        return mem.read(offset.QuadPart, into, count, read);
    }
    HRESULT WriteAt(ULARGE_INTEGER offset, const void* from, ULONG count, ULONG* written) override {
        return mem.write(offset.QuadPart, from, count, written);
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER size) override { return mem.resize(size.QuadPart); }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = 3;  // lock bytes
        stat->cbSize.QuadPart = mem.length;
        return S_OK;
    }
};

struct global_stream : kr_com_object<IStream> {
    global_bytes mem;
    // The stream's position, moved by Read, Write, CopyTo and Seek. SetSize leaves it alone, so it
    // may end up past the length, where Read finds nothing.
    uint64_t at = 0;
    ~global_stream() override { mem.drop(); }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT Read(void* into, ULONG count, ULONG* read) override {
        ULONG got = 0;
        const HRESULT hr = mem.read(at, into, count, &got);
        at += got;
        if (read != nullptr) *read = got;
        // A short read is S_FALSE, not a failure: asking for 8 bytes with 3 left gives got = 3 and
        // S_FALSE.
        return FAILED(hr) ? hr : got == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* from, ULONG count, ULONG* written) override {
        ULONG done = 0;
        const HRESULT hr = mem.write(at, from, count, &done);
        at += done;
        if (written != nullptr) *written = done;
        return hr;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        // An unknown origin becomes -1, which the check below refuses along with any move that
        // would land before the start.
        const int64_t base = origin == STREAM_SEEK_SET   ? 0
                             : origin == STREAM_SEEK_CUR ? static_cast<int64_t>(at)
                             : origin == STREAM_SEEK_END ? static_cast<int64_t>(mem.length)
                                                         : -1;
        if (base < 0 || base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
        // With length 10, a move of -4 from the end lands on 6. A position past the end is
        // accepted.
        at = static_cast<uint64_t>(base + move.QuadPart);
        if (position != nullptr) position->QuadPart = at;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override { return mem.resize(size.QuadPart); }
    HRESULT CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
        if (to == nullptr) return STG_E_INVALIDPOINTER;
        const uint64_t n = at >= mem.length ? 0 : std::min<uint64_t>(count.QuadPart, mem.length - at);
        // The bytes go through a buffer, so the block is not locked while the other stream writes.
        std::string buffer(static_cast<size_t>(n), '\0');
        ULONG got = 0, done = 0;
        HRESULT hr = mem.read(at, buffer.data(), static_cast<ULONG>(n), &got);
        if (SUCCEEDED(hr)) hr = to->Write(buffer.data(), got, &done);
        // The position moves by what was read, even if the other stream took less; the two counts
        // are reported separately.
        at += got;
        if (read != nullptr) read->QuadPart = got;
        if (written != nullptr) written->QuadPart = done;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr) return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = mem.length;
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }  // deliberate: streams are read once, never cloned
};

}  // namespace

HRESULT CreateILockBytesOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, ILockBytes** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    auto* b = new global_lock_bytes;
    const HRESULT hr = b->mem.take(memory, deleteOnRelease);
    if (FAILED(hr)) {
        // The object has not been handed out yet, so it is deleted directly. Its block is null at
        // this point and drop() frees nothing.
        delete b;
        return hr;
    }
    b->AddRef();
    *out = b;
    return S_OK;
}

HRESULT GetHGlobalFromILockBytes(ILockBytes* bytes, HGLOBAL* out) {
    // Only lock bytes made by CreateILockBytesOnHGlobal pass this cast; another implementation, or
    // null, is answered with E_INVALIDARG.
    auto* b = dynamic_cast<global_lock_bytes*>(bytes);
    if (b == nullptr || out == nullptr) return E_INVALIDARG;
    // The block is cut to the bytes' length, so that GlobalSize tells it.
    if (GlobalSize(b->mem.block) != b->mem.length) b->mem.resize(b->mem.length);
    *out = b->mem.block;
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    auto* s = new global_stream;
    const HRESULT hr = s->mem.take(memory, deleteOnRelease);
    if (FAILED(hr)) {
        delete s;
        return hr;
    }
    s->AddRef();
    *out = s;
    return S_OK;
}

// The handle is lent, not given: the stream still uses it, and frees it at its end if it was made
// with deleteOnRelease. The block is first cut to the stream's length, so that GlobalSize tells
// it.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
    auto* s = dynamic_cast<global_stream*>(stream);
    if (s == nullptr || out == nullptr) return E_INVALIDARG;
    if (GlobalSize(s->mem.block) != s->mem.length) s->mem.resize(s->mem.length);
    *out = s->mem.block;
    return S_OK;
}
