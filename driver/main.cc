// zev: a text filter. All of the program is in the zevcore library.
#include "driver/driver.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  zev::StartProcess();
  zev::EndProgram(zev::RunProgram(argc, argv));
}
