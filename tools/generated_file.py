"""What the generators in tools/ share: each prints the file it makes, or
compares it with the file in the tree.

    GENERATOR > FILE
    GENERATOR --check FILE

--check ends with status 0 when FILE holds exactly what GENERATOR makes, 1
when it does not, and 77 (the tests' SKIP_RETURN_CODE) when this Python
cannot make it.
"""
import sys

SKIPPED = 77


def checked_text():
    """The text of the file named after --check, or None: when not
    checking, or when it cannot be read (run() then says so)."""
    arguments = sys.argv[1:]
    if len(arguments) != 2 or arguments[0] != "--check":
        return None
    try:
        with open(arguments[1], encoding="utf-8") as current:
            return current.read()
    except (OSError, UnicodeDecodeError):
        return None


def run(script, make, unmet=None):
    """Prints make(), or compares it with the file named after --check.
    unmet(), when given, says why this Python cannot make the file, or None:
    then nothing is printed and the check is skipped."""
    arguments = sys.argv[1:]
    if arguments and (len(arguments) != 2 or arguments[0] != "--check"):
        sys.exit(f"usage: {script} [--check FILE]")
    reason = unmet() if unmet else None
    if not arguments:
        if reason:
            sys.exit(f"{script}: {reason}")
        sys.stdout.write(make())
        return
    name = arguments[1]
    if reason:
        print(f"{script}: {reason}; {name} is not checked")
        sys.exit(SKIPPED)
    with open(name, "rb") as current:
        if current.read() != make().encode("utf-8"):
            sys.exit(f"{script}: {name} is not what it makes: run {script} > {name}")
    print(f"{script}: {name} is what it makes")
