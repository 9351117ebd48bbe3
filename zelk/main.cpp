// Program entry of the tank game.
int main() { return 0; }
