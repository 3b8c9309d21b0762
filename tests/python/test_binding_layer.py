"""The binding layer, exercised through the test-only extension _ombrelix_bindtest."""
import datetime as dt
import decimal
import inspect
import threading

import pytest

import _ombrelix_bindtest as bt

SIMULATOR_RUN = 3
PROTOCOL_FACTORY = 5
MUTEX_LOCK_FAILED = 19
CONVERSION = 27


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: bt.echo_str(1), "argument 'text': 'int' object cannot be cast as 'str'"),
        (lambda: bt.flag(1), "argument 'value': 'int' object cannot be cast as 'bool'"),
        (lambda: bt.sum_list("abc"), "argument 'values': Can't extract `str` to `Vec`"),
        (lambda: bt.sum_list(3), "argument 'values': 'int' object cannot be cast as 'Sequence'"),
        (lambda: bt.add("x"), "argument 'a': must be real number, not str"),
        (lambda: bt.add_ints(1.5), "argument 'a': 'float' object cannot be interpreted as an integer"),
        (lambda: bt.add(), "add() missing 1 required positional argument: 'a'"),
        (lambda: bt.raise_module_error(), "raise_module_error() missing 2 required positional arguments: 'kind' and 'message'"),
        (lambda: bt.add(1, 2, 3), "add() takes from 1 to 2 positional arguments but 3 were given"),
        (lambda: bt.echo_str("a", "b"), "echo_str() takes 1 positional argument but 2 were given"),
        (lambda: bt.add(1, a=2), "add() got multiple values for argument 'a'"),
        (lambda: bt.add(1, c=2), "add() got an unexpected keyword argument 'c'"),
        (lambda: bt.keyword_only("x"), "keyword_only() takes 0 positional arguments but 1 was given"),
        (lambda: bt.keyword_only(), "keyword_only() missing 1 required keyword-only argument: 'name'"),
        (lambda: bt.Counter(1, 2), "Counter() takes from 0 to 1 positional arguments but 2 were given"),
        (lambda: bt.Counter(0).absorb(5), "argument 'other': 'int' object cannot be cast as 'Counter'"),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


class RaisesInModule(type):
    @property
    def __module__(cls):
        raise KeyboardInterrupt("module")


class TextRaises(TypeError):
    def __str__(self):
        raise KeyboardInterrupt("text")


class FloatRaises:
    def __float__(self):
        raise TextRaises()


@pytest.mark.parametrize("call, where", [
    (lambda: bt.add(FloatRaises()), "text"),  # the text of a conversion's TypeError, to prefix the argument's name
    (lambda: bt.flag(RaisesInModule("M", (), {})()), "module"),  # whether the type is NumPy's boolean
])
def test_an_interrupt_raised_in_a_conversion_is_raised_as_itself(call, where):
    with pytest.raises(KeyboardInterrupt, match=f"^{where}$"):
        call()


def test_argument_conversions():
    assert bt.echo_str(text="é") == "é"
    assert bt.add(1, b=2.5) == 3.5
    assert bt.sum_list((1, 2.5)) == 3.5
    assert bt.keyword_only(name=None) is None


def test_overflow_passes_unchanged():
    with pytest.raises(OverflowError) as info:
        bt.int256_roundtrip(2**255)
    assert "argument" not in str(info.value)


@pytest.mark.parametrize("value", [0, 1, -1, 2**255 - 1, -(2**255), 123456789012345678901234567890])
def test_int256_roundtrip(value):
    assert bt.int256_roundtrip(value) == value


def test_decimal_and_datetime_conversions():
    assert bt.decimal_roundtrip(decimal.Decimal("1.50")) == decimal.Decimal("1.50")
    assert str(bt.decimal_roundtrip(decimal.Decimal("1.50"))) == "1.50"
    aware = dt.datetime(2023, 4, 1, 14, 0, 0, 250000, tzinfo=dt.timezone(dt.timedelta(hours=2)))
    assert bt.datetime_to_unix(aware) == (1680350400, 250000000)
    assert bt.datetime_from_unix(1680350400, 250000000) == aware
    assert bt.datetime_from_unix(-1).isoformat() == "1969-12-31T23:59:59+00:00"
    with pytest.raises(TypeError):
        bt.datetime_to_unix(dt.datetime(2023, 4, 1))


def test_text_signatures():
    assert str(inspect.signature(bt.add)) == "(a, b=0.0)"
    assert bt.add.__doc__ == "Adds two numbers."
    assert str(inspect.signature(bt.Counter)) == "(start=0)"
    assert str(inspect.signature(bt.Counter.absorb)) == "(self, /, other)"


def test_borrow_conflicts():
    c = bt.Counter(1)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        c.peek_with(c.incr)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        c.update_with(lambda: c.value)
    # self is held exclusively when the argument asks for its shared borrow.
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        c.absorb(c)
    # Every borrow was released on the way out.
    c.incr()
    assert c.value == 3


def test_classes_refuse_subclassing_and_plain_construction():
    with pytest.raises(TypeError):
        type("Sub", (bt.Counter,), {})
    with pytest.raises(TypeError):
        bt.LentCounter()
    assert bt.Counter.__module__ == "_ombrelix_bindtest"


def test_lent_value_poisons_after_the_call():
    kept = []

    def use(lent):
        lent.incr()
        lent.incr()
        kept.append(lent)
        return lent.get()

    assert bt.lend(use) == 2
    with pytest.raises(bt.PanicException) as info:
        kept[0].get()
    assert str(info.value) == "Poisonable pointer is poisoned, reference has been accessed after lifetime end"
    assert issubclass(bt.PanicException, BaseException)
    assert not issubclass(bt.PanicException, Exception)


def test_internal_fault_is_a_panic_exception():
    with pytest.raises(bt.PanicException, match="^broken invariant$"):
        bt.fault("broken invariant")


def test_thread_bound_instance():
    obj = bt.Unsendable()
    assert obj.get() == 7
    errors = []

    def other():
        try:
            obj.get()
        except BaseException as e:  # noqa: B036 - the panic exception is a BaseException
            errors.append(e)

    t = threading.Thread(target=other)
    t.start()
    t.join()
    assert str(errors[0]) == "bindtest::Unsendable is unsendable, but sent to another thread"


def test_module_error_types():
    with pytest.raises(Exception) as first:
        bt.raise_module_error(MUTEX_LOCK_FAILED, "")
    t = type(first.value)
    assert (t.__name__, t.__module__, t.__bases__) == ("MutexLockFailedError", "ombrelix", (Exception,))
    assert str(first.value) == "Mutex lock failed"
    assert first.value.args == ("Mutex lock failed",)
    with pytest.raises(Exception) as second:
        bt.raise_module_error(MUTEX_LOCK_FAILED, "")
    assert type(second.value) is t


def test_module_error_messages():
    with pytest.raises(Exception, match="^Error when running simulator: A: B: C$") as info:
        bt.raise_module_error(SIMULATOR_RUN, "A", ["B", "C"])
    assert type(info.value).__name__ == "SimulatorRunError"
    with pytest.raises(Exception, match="^Error factory: A$") as info:
        bt.raise_module_error(PROTOCOL_FACTORY, "A", ["B", "C"])
    assert type(info.value).__name__ == "FactoryError"
    with pytest.raises(Exception, match="^conversion error: Cannot convert negative value to u128$") as info:
        bt.raise_module_error(CONVERSION, "Cannot convert negative value to u128")
    assert type(info.value).__name__ == "DecimalConversionError"
    with pytest.raises(Exception, match="^Invalid timestamp: -42$"):
        bt.raise_invalid_timestamp(-42)
    assert bt.debug_of(SIMULATOR_RUN, 'a "b"') == 'SimulatorRun { source: "a \\"b\\"" }'
    assert bt.debug_of(SIMULATOR_RUN, "x\u202e") == 'SimulatorRun { source: "x\\u{202e}" }'
    assert bt.debug_of(MUTEX_LOCK_FAILED, "") == "MutexLockFailed"
    assert bt.timestamp_debug(5) == "InvalidTimeStamp { timestamp: 5 }"
    assert bt.timestamp_debug(-5) == "InvalidTimeStamp { timestamp: -5 }"


def test_failed_user_call_carries_its_traceback():
    class Gen:
        def next(self):
            raise ValueError("T")

    with pytest.raises(Exception) as info:
        bt.call_next(Gen())
    assert type(info.value).__name__ == "StackBindingError"
    message = str(info.value)
    assert message.startswith("Error binding: ValueError: T\nTraceback (most recent call last):\n")
    assert message.endswith("ValueError: T\n")


def test_required_methods():
    class NotCallable:
        id = 5

        def next(self):
            return None

    with pytest.raises(Exception, match="^Error binding impl: id attr is not callable$") as info:
        bt.check_methods(NotCallable())
    assert type(info.value).__name__ == "AttrNotCallableError"
    with pytest.raises(Exception) as info:
        bt.check_methods(object())
    assert type(info.value).__name__ == "BindingError"
    assert str(info.value) == "Error binding: AttributeError: 'object' object has no attribute 'next'"
