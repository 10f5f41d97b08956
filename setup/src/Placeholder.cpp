// Placeholder.
int orvSetupPlaceholder() { return 0; }
