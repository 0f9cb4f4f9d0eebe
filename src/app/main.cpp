#include "platform/core/Log.h"

int main() {
    platform::Log::Info("Cashfall");
    return 0;
}
