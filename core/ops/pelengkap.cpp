// Bulk completion of the active students' complement rows.
#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

ActionResponse App::PerbaikiPelengkap(const std::string&) { return {"error", kDbTidakTerhubung}; }

ActionResponse App::IsiAlamatOrtu(const std::string&, bool) { return {"error", kDbTidakTerhubung}; }

}  // namespace sorvanta
