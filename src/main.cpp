// Placeholder entry until the door framework lands.
int main() { return 0; }
