#include "platform/machine/print_spool.h"

#include <fstream>

#include "platform/machine/machine_clock.h"
#include "platform/machine/machine_db.h"
#include "platform/machine/machine_setup.h"
#include "platform/machine/store_changes.h"

namespace nrv {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS jobs("
    " record INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time_us INTEGER NOT NULL,"
    " printer TEXT NOT NULL,"
    " document TEXT NOT NULL,"
    " program TEXT NOT NULL,"
    " pages INTEGER NOT NULL,"
    " bytes INTEGER NOT NULL,"
    " file TEXT NOT NULL)";

SqlDatabase& Database() {
    return MachineDatabase("spool", kSchema);
}

std::filesystem::path SpoolDir() {
    return Machine::Current().StateDir() / "spool";
}

void WriteWhole(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw MachineError("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw MachineError("cannot write " + file.string() + ": " + ec.message());
}

const InitStepRegistrar kPrintSpool(54, "print spool",
                                    [](const MachineSetupOptions&) { CreatePrintSpool(); });

}  // namespace

void CreatePrintSpool() {
    std::error_code ec;
    std::filesystem::create_directories(SpoolDir(), ec);
    if (ec) throw MachineError("cannot create " + SpoolDir().string() + ": " + ec.message());
    Database();
}

std::int64_t SpoolPrintJob(PrintJob job, const std::string& pdf) {
    auto& db = Database();
    SqlTransaction transaction(db);
    auto insert = db.Prepare(
        "INSERT INTO jobs(time_us, printer, document, program, pages, bytes, file)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, '')");
    insert->Bind(1, MachineNowMicros())
        .Bind(2, job.printer)
        .Bind(3, job.document)
        .Bind(4, job.program)
        .Bind(5, static_cast<std::int64_t>(job.pages))
        .Bind(6, static_cast<std::int64_t>(pdf.size()));
    insert->Step();
    const std::int64_t record = db.LastInsertId();
    // The number is the job's own inside the transaction; the file is in place before the
    // record is seen, and a failed write takes the record back with it.
    const std::string name = "job-" + std::to_string(record) + ".pdf";
    WriteWhole(SpoolDir() / name, pdf);
    auto update = db.Prepare("UPDATE jobs SET file = ?1 WHERE record = ?2");
    update->Bind(1, name).Bind(2, record);
    update->Step();
    transaction.Commit();
    NoteStoreChanged(kSpoolStore);
    return record;
}

std::vector<PrintJob> ReadPrintJobs(std::int64_t afterRecord, std::size_t limit) {
    auto select = Database().Prepare(
        "SELECT record, time_us, printer, document, program, pages, bytes, file FROM jobs"
        " WHERE record > ?1 ORDER BY record LIMIT ?2");
    select->Bind(1, afterRecord).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<PrintJob> jobs;
    while (select->Step()) {
        PrintJob j;
        j.record = select->Int(0);
        j.timeMicros = select->Int(1);
        j.printer = select->Text(2);
        j.document = select->Text(3);
        j.program = select->Text(4);
        j.pages = static_cast<int>(select->Int(5));
        j.bytes = select->Int(6);
        j.file = SpoolDir() / select->Text(7);
        jobs.push_back(std::move(j));
    }
    return jobs;
}

}  // namespace nrv
