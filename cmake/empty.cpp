// Keeps a feature library valid while its folder holds only headers.
