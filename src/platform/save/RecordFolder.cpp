/*
 * Gives each fault the fixed phrase that the store puts in its log lines; Other leaves the switch
 * and gets the general phrase at the end, so the result is never null.
 */
#include "platform/save/RecordFolder.h"

namespace platform {

const char* RecordFolder::Describe(Fault fault) {
    switch (fault) {
        case Fault::None: return "no fault";
        case Fault::ReadOnly: return "the folder is read-only";
        case Fault::Full: return "the disk is full";
        case Fault::Denied: return "permission denied";
        case Fault::NotAFile: return "the record is not a plain file";
        case Fault::Gone: return "the folder is missing";
        case Fault::Taken: return "another Cashfall process holds the folder";
        case Fault::Other: break;
    }
    return "the file system refused";
}

}  // namespace platform
