def test_import():
    import ombrelix  # noqa: F401
