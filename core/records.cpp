// The records' to_json / from_json, compiled here once.
#define SORVANTA_JSON_DEFINITIONS
#include "core/records.h"
