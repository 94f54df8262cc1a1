// The program's entry in a web page. Its application's Run hands the page back to the browser
// with the runtime kept alive, so main ends there and the page's events drive the window.
#include "app/Program.h"

int main() {
    return RunProgram();
}
