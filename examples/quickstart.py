"""Imports ombrelix and prints its build information."""
import ombrelix

print(ombrelix.full_version())
