// A database header that reaches the top object and a library its part does
// not speak: the include rules must refuse both lines.
#pragma once

#include "core/app.h"
#include "core/platform/files.h"
#include <sqlite3.h>
