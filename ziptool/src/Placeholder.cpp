namespace Quarvin { int ZipToolPlaceholder() { return 0; } }
