// Student records: the list of a semester and saving one student.
#include "core/app.h"
#include "core/ops/umum.h"

namespace sorvanta {

std::vector<MuridItem> App::GetMuridList(const std::string&) { return {}; }

ActionResponse App::UpdateDataMurid(const MuridUpdateRequest&) { return {"error", kDbTidakTerhubung}; }

}  // namespace sorvanta
