namespace Quarvin { int BasicToolsPlaceholder() { return 0; } }
