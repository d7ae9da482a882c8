/*
 * Entry point: passes the command line unchanged to app_main.
 */
#include "app.h"

int main(int argc, char* argv[]) { app_main(argc, argv); }
