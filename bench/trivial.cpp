// Does nothing: its run time is the start-up cost of a program built like the toolchain's.
int main() { return 0; }
