// The student's editable fields in the school's tables: the columns a read
// lists and the two writes (the student's row, its complement row), built
// from the one list of fields (core/kolom_murid.h). The student save and the
// sheet import both write through here.
#pragma once

#include <cstddef>
#include <string>

#include <pqxx/pqxx>

#include "core/journal/capture.h"
#include "core/records.h"

namespace sorvanta {

// Each field as text ("" for NULL) in the list's order, for a SELECT that
// names tabel_siswa `s` and tabel_siswa_pelengkap `p`:
// "COALESCE(s.alamat_siswa, ''), COALESCE(p.status_dalam_kel, ''), ...".
const std::string& kolomMuridSql();

// GetMuridList's statement ($1 the semester): one row per student of a
// regular class, its editable fields from column 8 on; with `satuMurid`, the
// one student $2 (GetMurid).
const std::string& sqlDaftarMurid(bool satuMurid);

// The statements of the two updates below, as they prepare them: the
// fields of their table in the list's order, the student's id, then which
// fields keep what they hold (a boolean array, one per field).
const std::string& sqlTulisSiswa();
const std::string& sqlUbahPelengkap();

// The fields read from `row`, the first of them at column `awal`.
DataMurid bacaDataMurid(const pqxx::row& row, std::size_t awal);

// Writes the fields of tabel_siswa to the student's row, each value as it
// stands ("" as NULL): the number of rows changed, 0 for no such student.
// A field whose value is the one in `tersimpan` (the fields as they were
// read) is not written: it keeps its bytes, which a SQL_ASCII database may
// hold in another encoding than the one the value was read into.
std::size_t tulisSiswa(pqxx::work& tx, const std::string& id, const DataMurid& data, const DataMurid& tersimpan);

// Writes the complement row's fields: updates the student's rows when it
// has one (`ada`), the fields as tersimpan has them kept, else inserts one,
// recorded by `capture`. "" is NULL; the child order is written as its number.
void tulisPelengkap(pqxx::work& tx, RowCapture& capture, const std::string& id, const DataMurid& data,
                    const DataMurid& tersimpan, bool ada);

}  // namespace sorvanta
