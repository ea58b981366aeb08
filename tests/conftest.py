def pytest_configure(config):
    # Registered here as well as in pyproject.toml, so that the suite run from
    # a copy of tests/ (against an installed wheel) knows the marker too.
    config.addinivalue_line(
        "markers", "slow: the leak, hostile-input and differential suites; skip them with -m 'not slow'")
