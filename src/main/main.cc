#include "src/main/app_main.h"

int main(int argc, char** argv) { return orvek::app::app_main(argc, argv); }
