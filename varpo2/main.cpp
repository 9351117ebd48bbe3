// Program entry of the platform game.
int main() { return 0; }
