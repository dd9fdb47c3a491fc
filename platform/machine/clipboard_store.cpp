#include "platform/machine/clipboard_store.h"

#include "platform/machine/machine_db.h"
#include "platform/machine/machine_setup.h"

namespace nrv {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS formats("
    " entry INTEGER PRIMARY KEY AUTOINCREMENT,"
    " format INTEGER NOT NULL UNIQUE,"
    " data BLOB NOT NULL)";

SqlDatabase& Database() {
    return MachineDatabase("clipboard", kSchema);
}

const InitStepRegistrar kClipboard(55, "clipboard", [](const MachineSetupOptions&) { Database(); });

}  // namespace

void EmptyClipboardStore() {
    Database().Exec("DELETE FROM formats");
}

void PutClipboardFormat(std::uint32_t format, const std::string& data) {
    auto& db = Database();
    SqlTransaction transaction(db);
    db.Prepare("DELETE FROM formats WHERE format = ?1")->Bind(1, std::int64_t{format}).Step();
    auto insert = db.Prepare("INSERT INTO formats(format, data) VALUES(?1, ?2)");
    insert->Bind(1, std::int64_t{format}).BindBlob(2, data.data(), data.size());
    insert->Step();
    transaction.Commit();
}

std::optional<std::string> ClipboardFormatData(std::uint32_t format) {
    auto select = Database().Prepare("SELECT data FROM formats WHERE format = ?1");
    select->Bind(1, std::int64_t{format});
    if (!select->Step()) return std::nullopt;
    auto bytes = select->Blob(0);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint32_t> ClipboardFormats() {
    auto select = Database().Prepare("SELECT format FROM formats ORDER BY entry");
    std::vector<std::uint32_t> formats;
    while (select->Step()) formats.push_back(static_cast<std::uint32_t>(select->Int(0)));
    return formats;
}

}  // namespace nrv
