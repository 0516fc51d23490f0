// The Windows side of files.h that the tests reach directly.
#pragma once

#include <string>
#include <vector>

namespace sorvanta {

// The accounts that an allowing ACE of `descriptor` (a SECURITY_DESCRIPTOR)
// lets read or write, other than its owner, the user running the program,
// SYSTEM and the Administrators; "Everyone" for a descriptor without a DACL.
std::vector<std::string> accountsBesidesOwner(void* descriptor);

}  // namespace sorvanta
