// Linked with every object of the Widgets-free libraries and without Qt
// Widgets: that it links at all shows none of them needs Widgets.
int main() {
    return 0;
}
