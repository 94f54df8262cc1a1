#include "app/windows/installer/SetupElevation.h"

#include "app/windows/installer/Elevation.h"

int WINAPI IsProcessElevated() { return IsElevated() ? 1 : 0; }

int WINAPI StartElevated(const wchar_t* program, const wchar_t* arguments, const wchar_t* folder) {
    if (!program || !arguments || !folder)
        return ERROR_INVALID_PARAMETER;
    return static_cast<int>(RunElevated(program, arguments, folder));
}

int WINAPI StartProgramAsUser(const wchar_t* program, const wchar_t* folder) {
    if (!program || !folder)
        return ERROR_INVALID_PARAMETER;
    return static_cast<int>(StartAsUser(program, folder));
}
