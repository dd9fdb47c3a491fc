#include "agent/config/reg_key32.h"

#include <algorithm>
#include <array>

namespace {

// The data size of a value, 0 when it is missing or cannot be read.
DWORD ValueSize(HKEY key, LPCSTR name) {
    DWORD size = 0;
    if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return 0;
    return size;
}

// A text from a buffer the registry filled, up to the returned length or its first zero byte.
std::string TextOf(const char* buffer, DWORD length) {
    return std::string(buffer, std::find(buffer, buffer + length, '\0'));
}

}  // namespace

CRegKey32::~CRegKey32() {
    Close();
}

LONG CRegKey32::Open(HKEY root, LPCSTR subkey, DWORD options) {
    Close();
    m_name = subkey ? subkey : "";
    return RegCreateKeyEx(root, subkey, 0, nullptr, options, KEY_ALL_ACCESS, nullptr, &m_hKey,
                          nullptr);
}

LONG CRegKey32::Close() {
    if (m_hKey == nullptr) return ERROR_SUCCESS;
    LONG result = RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return result;
}

BOOL CRegKey32::CreateKey(HKEY root, LPCSTR subkey, HKEY* result) {
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return RegCreateKeyEx(root, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, &security, result,
                          nullptr) == ERROR_SUCCESS;
}

BOOL CRegKey32::KeyExists(HKEY root, LPCSTR subkey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subkey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return FALSE;
    RegCloseKey(key);
    return TRUE;
}

BOOL CRegKey32::SetDwordIfAbsent(HKEY key, LPCSTR name, DWORD value) {
    if (ValueSize(key, name) != 0) return TRUE;
    return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof(value)) == ERROR_SUCCESS;
}

BOOL CRegKey32::SetStringIfAbsent(HKEY key, LPCSTR name, DWORD kind, LPCSTR data, DWORD size) {
    if (ValueSize(key, name) != 0) return TRUE;
    DWORD type = kind == 1 ? REG_SZ : REG_EXPAND_SZ;
    return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

LONG CRegKey32::ReadDword(LPCSTR name, DWORD* value) const {
    DWORD data = 0;
    DWORD size = sizeof(data);
    LONG result =
        RegQueryValueEx(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    if (result == ERROR_SUCCESS) *value = data;
    return result;
}

LONG CRegKey32::WriteString(LPCSTR name, const std::string& text) {
    return RegSetValueEx(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() + 1));
}

LONG CRegKey32::EnumSubkey(DWORD index, std::string* name) const {
    std::array<char, kNameBufferSize> buffer{};
    DWORD length = kNameBufferSize;
    LONG result =
        RegEnumKeyEx(m_hKey, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS) *name = TextOf(buffer.data(), length);
    return result;
}

LONG CRegKey32::EnumValue(DWORD index, std::string* name, std::string* data) const {
    std::array<char, kNameBufferSize> nameBuffer{};
    std::array<char, kNameBufferSize> dataBuffer{};
    DWORD nameLength = kNameBufferSize;
    DWORD dataLength = kNameBufferSize;
    LONG result = RegEnumValue(m_hKey, index, nameBuffer.data(), &nameLength, nullptr, nullptr,
                               reinterpret_cast<BYTE*>(dataBuffer.data()), &dataLength);
    if (result != ERROR_SUCCESS) return result;
    *name = TextOf(nameBuffer.data(), nameLength);
    *data = TextOf(dataBuffer.data(), dataLength);
    return result;
}

LONG CRegKey32::DeleteKeyTree(HKEY root, LPCSTR subkey) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(root, subkey, 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS) return result;
    DWORD subkeys = 0;
    result = RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS) {
        RegCloseKey(key);
        return result;
    }
    // Always index 0: each deletion moves the remaining subkeys down.
    for (DWORD n = 0; n < subkeys; ++n) {
        std::array<char, kNameBufferSize> name{};
        DWORD length = kNameBufferSize;
        if (RegEnumKeyEx(key, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            DeleteKeyTree(key, TextOf(name.data(), length).c_str());
    }
    RegCloseKey(key);
    return RegDeleteKey(root, subkey);
}
