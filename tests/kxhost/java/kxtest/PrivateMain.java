package kxtest;

/** A main that is not public: the launcher rule refuses it. */
public final class PrivateMain {
  private static void main(String[] args) {
    System.out.println("must not run");
  }
}
