// CRegKey32: a thin wrapper over the registry functions for the agent's keys: create a key, write
// a value only when it is absent, enumerate keys and values, delete a key tree. It reports Win32
// error codes (0 = success) or BOOLs and never throws.
#pragma once

#include <string>

#include "platform/include/registry.h"
#include "platform/include/wintypes.h"

class CRegKey32 {
public:
    // The enumerations' buffers: names in characters, value data in bytes.
    static constexpr DWORD kNameBufferSize = 200;

    CRegKey32() = default;
    ~CRegKey32();
    CRegKey32(const CRegKey32&) = delete;
    CRegKey32& operator=(const CRegKey32&) = delete;

    // Closes the key held, then opens `subkey` of `root` with KEY_ALL_ACCESS, creating it when
    // it is missing.
    LONG Open(HKEY root, LPCSTR subkey, DWORD options);
    // 0 when no key was open.
    LONG Close();
    // The key held; null when none.
    HKEY GetHandle() const { return m_hKey; }
    // The subkey name given to the last Open.
    const std::string& GetName() const { return m_name; }

    // Creates or opens `subkey` with KEY_ALL_ACCESS and an inheritable handle, which goes to the
    // caller to close.
    static BOOL CreateKey(HKEY root, LPCSTR subkey, HKEY* result);
    // Whether `subkey` opens with KEY_ALL_ACCESS.
    static BOOL KeyExists(HKEY root, LPCSTR subkey);
    // A value that exists with data of any type and a non-zero size is left alone (TRUE);
    // otherwise the value is written.
    static BOOL SetDwordIfAbsent(HKEY key, LPCSTR name, DWORD value);
    // As SetDwordIfAbsent; `kind` 1 writes REG_SZ, any other REG_EXPAND_SZ, `size` bytes of `data`.
    static BOOL SetStringIfAbsent(HKEY key, LPCSTR name, DWORD kind, LPCSTR data, DWORD size);

    // Reads 4 bytes of the value; `value` is set only on success.
    LONG ReadDword(LPCSTR name, DWORD* value) const;
    // Writes `text` as REG_SZ with its terminating zero.
    LONG WriteString(LPCSTR name, const std::string& text);
    // The name of the subkey at `index`; `name` is set only on success.
    LONG EnumSubkey(DWORD index, std::string* name) const;
    // The value at `index`, name and data each read as a text; set only on success.
    LONG EnumValue(DWORD index, std::string* name, std::string* data) const;

    // Deletes `subkey` of `root` with everything below it, depth first. Returns the first error
    // that stops it: a missing key gives the open error and deletes nothing.
    static LONG DeleteKeyTree(HKEY root, LPCSTR subkey);

private:
    HKEY m_hKey = nullptr;
    std::string m_name;
};
