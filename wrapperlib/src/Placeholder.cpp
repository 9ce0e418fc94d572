namespace Quarvin { int WrapperLibPlaceholder() { return 0; } }
